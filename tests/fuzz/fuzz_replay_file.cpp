// Replay files: any bytes either parse or give an error naming the file and line; what
// parses writes back to text that parses to the same entries, and that text is stable.

#include "fuzz_check.h"
#include "platform/input/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto replay = hk::ReplayFile::Parse(text, "fuzz.replay", error);
    if (!replay) {
        HK_FUZZ_CHECK(error.starts_with("fuzz.replay:"), "error without the file name: %s", error.c_str());
        return 0;
    }
    const std::string written = replay->ToText();
    std::string again;
    const auto reread = hk::ReplayFile::Parse(written, "written.replay", again);
    HK_FUZZ_CHECK(reread.has_value(), "written text does not parse: %s", again.c_str());
    HK_FUZZ_CHECK(reread->entries() == replay->entries(), "entries changed through text");
    HK_FUZZ_CHECK(reread->ToText() == written, "written text is not stable");
    return 0;
}
