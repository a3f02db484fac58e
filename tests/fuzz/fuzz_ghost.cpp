// A run's ghost: any bytes parse to samples drawn where a level is, as a form the sword has,
// or fail naming the file and line with no samples kept.

#include "fuzz_check.h"
#include "game/speedrun/run_recorder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::vector<hk::GhostSample> ghost = hk::RunRecorder::ParseGhost(text, "fuzz.ghost", error);
    if (!error.empty()) {
        HK_FUZZ_CHECK(ghost.empty(), "samples kept from a damaged ghost");
        HK_FUZZ_CHECK(error.starts_with("fuzz.ghost:"), "error without the file and line: %s", error.c_str());
        return 0;
    }
    for (const hk::GhostSample& g : ghost) {
        HK_FUZZ_CHECK(g.segment >= 0 && g.form >= 0, "a negative segment or form");
        for (const float v : {g.x, g.y, g.swordX, g.swordY, g.swordDegrees})
            HK_FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= 1e6f, "a sample out of any level");
    }
    return 0;
}
