#pragma once
// The settings file's text (format in settings_store.h), apart from any file, so that the
// store, its tests and the fuzzer share one parser.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace hk {

using SettingsValue = std::variant<int, float, std::string>;
using SettingsValues = std::map<std::string, SettingsValue, std::less<>>;

/// What a damaged text lost. `line` is 0 when the text is sound.
struct SettingsDamage {
    int line = 0;         // the first bad line
    std::string reason;   // what is wrong with it
    int dropped = 0;      // lines whose entry was lost
    int lines = 0;        // lines in the text
};

/// Every entry that parses; bad lines are skipped and reported in `damage`. A last line
/// without its line end was cut off mid-write and is dropped, as is the earlier of two
/// entries with one key.
SettingsValues ParseSettingsText(std::string_view text, SettingsDamage& damage);
/// The whole file: header, then the entries sorted by key.
std::string FormatSettingsText(const SettingsValues& values);

}  // namespace hk
