// Settings text: any bytes keep what parses; what parses writes back to a sound file that
// reads to the same values (floats by bits, NaN as NaN).

#include "fuzz_check.h"
#include "platform/settings/settings_text.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Plain == is wrong for floats in both directions: it calls NaN different from itself and -0.0 the
// same as 0.0. Comparing bits catches a lost sign, and any NaN matches any other.
bool Same(const hk::SettingsValue& a, const hk::SettingsValue& b) {
    // The kinds must agree first, since std::get<float>(b) throws when b holds something else.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::isnan(*fa) ? std::isnan(fb) : std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(fb);
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hk::SettingsDamage damage;
    const hk::SettingsValues values = hk::ParseSettingsText(text, damage);
    HK_FUZZ_CHECK(damage.dropped <= damage.lines, "dropped %d of %d lines", damage.dropped, damage.lines);
    HK_FUZZ_CHECK(damage.line <= damage.lines, "bad line %d of %d", damage.line, damage.lines);
    HK_FUZZ_CHECK(damage.line == 0 || !damage.reason.empty(), "damage without a reason");

    const std::string written = hk::FormatSettingsText(values);
    hk::SettingsDamage again;
    const hk::SettingsValues reread = hk::ParseSettingsText(written, again);
    // Even when the input was damaged, the values hold only what parsed, so their written form
    // must read back without a single bad line.
    HK_FUZZ_CHECK(again.line == 0, "written text is damaged at line %d: %s", again.line, again.reason.c_str());
    // The loop below looks up only the original keys; equal sizes rule out extra ones in the
    // reread set.
    HK_FUZZ_CHECK(reread.size() == values.size(), "%zu values became %zu", values.size(), reread.size());
    for (const auto& [key, value] : values) {
        const auto it = reread.find(key);
        HK_FUZZ_CHECK(it != reread.end() && Same(it->second, value), "a value changed through text");
    }
    HK_FUZZ_CHECK(hk::FormatSettingsText(reread) == written, "written text is not stable");
    return 0;
}
