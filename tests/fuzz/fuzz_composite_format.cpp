// Composite formatting: any template with a fixed set of arguments, and any format string
// on each kind of value, gives text or an error; a failure keeps the template as it is.

#include "fuzz_check.h"
#include "platform/text/composite_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the arguments, so edge values meet every template.
    static const std::vector<std::vector<hk::FormatArg>> kArgs = {
        {},
        {int64_t{42}, 12.5f, 0.1, std::string("knight")},
        {std::numeric_limits<int64_t>::min(), -0.0f, std::numeric_limits<double>::max(), std::string()},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<float>::infinity(),
         std::numeric_limits<double>::quiet_NaN(), std::string("{0}")},
        {int64_t{-7}, 1e-30f, -2.5, std::string("\xff\xfe")},
    };
    const auto& args = kArgs[data[0] % kArgs.size()];
    const std::string_view format(reinterpret_cast<const char*>(data) + 1, size - 1);

    const hk::FormatResult r = hk::FormatComposite(format, args);
    if (r.ok) {
        HK_FUZZ_CHECK(r.error.empty(), "an error on success: %s", r.error.c_str());
    } else {
        HK_FUZZ_CHECK(!r.error.empty(), "a failure without a reason");
        HK_FUZZ_CHECK(r.text == format, "a failure that changed the template");
    }
    const hk::FormatResult again = hk::FormatComposite(format, args);
    HK_FUZZ_CHECK(again.ok == r.ok && again.text == r.text && again.error == r.error, "two runs differ");

    if (r.ok && format.find_first_of("{}") == std::string_view::npos)
        HK_FUZZ_CHECK(r.text == format, "a template without placeholders changed");

    for (const hk::FormatArg& value : args) {
        std::string out;
        hk::FormatValue(value, format, out);
    }
    return 0;
}
