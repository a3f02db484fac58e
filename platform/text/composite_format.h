#pragma once
// Composite formatting: "{0}", "{1:00.000}", "{0}:{1:D2}", "+${0}", "{0,5}", "{{literal}}".
//
// Placeholders are {index[,alignment][:format]}. Arguments are ints, floats, doubles or
// strings; extra arguments are ignored, a missing one makes the template invalid.
// - No format: ints print plainly; floats and doubles in their shortest round-trip form
//   (100 -> "100", 12.5 -> "12.5", 0.1f -> "0.1").
// - Standard formats, a letter and an optional precision: D (ints only: at least n digits),
//   F (fixed, n decimals, default 2), N (like F with thousands separators), X (ints, hex).
// - Custom formats of '0' (digit or zero), '#' (digit if significant), '.', ',' (thousands
//   separators when between digit places), '%' (times 100), quoted or backslash-escaped
//   literals and ';' sections (positive;negative;zero). Other characters are copied.
// Rounding is half away from zero, on the value's shortest decimal form, so 2.5 -> "3" and
// 65.3 -> "65.300". A result that rounds to zero carries no minus sign. Formats on strings
// are ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hk {

using FormatArg = std::variant<int64_t, float, double, std::string>;

struct FormatResult {
    std::string text;  // the filled template, or the raw template when invalid
    bool ok = true;
    std::string error;  // why the template is invalid, with the character position
};

FormatResult FormatComposite(std::string_view format, const std::vector<FormatArg>& args);
/// FormatComposite into `out`, reusing its room (a label refilled every frame allocates nothing).
/// False for an invalid template: `out` then holds the raw template and `error`, if given, why.
bool FormatCompositeInto(std::string_view format, const std::vector<FormatArg>& args, std::string& out,
                         std::string* error);

/// Convenience: any mix of integral, floating and string arguments.
template <class... A>
FormatResult Format(std::string_view format, A&&... args) {
    std::vector<FormatArg> list;
    list.reserve(sizeof...(A));
    auto push = [&](auto&& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, float>) list.emplace_back(a);
        else if constexpr (std::is_same_v<T, double>) list.emplace_back(a);
        else if constexpr (std::is_integral_v<T>) list.emplace_back(static_cast<int64_t>(a));
        else list.emplace_back(std::string(a));
    };
    (push(std::forward<A>(args)), ...);
    return FormatComposite(format, list);
}

/// The value's text under one format string (the part after the colon).
/// Returns false for a format that does not apply (D on a float).
bool FormatValue(const FormatArg& value, std::string_view format, std::string& out);

}  // namespace hk
