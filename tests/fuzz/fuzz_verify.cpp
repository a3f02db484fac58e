// A run's check data (.verify): any bytes parse or fail naming the file and line; what parses
// holds every frame up to its end, and the checks of a replay against it never fail.

#include "fuzz_check.h"
#include "game/speedrun/replay_verifier.h"
#include "game/speedrun/run_recorder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<hk::RunVerifyData> run = hk::RunVerifyData::Parse(text, "fuzz.verify", error);
    if (!run) {
        HK_FUZZ_CHECK(error.starts_with("fuzz.verify:"), "error without the file and line: %s", error.c_str());
        return 0;
    }
    HK_FUZZ_CHECK(run->end.frame >= 1 && run->end.frame <= static_cast<int64_t>(run->frames.size()),
                  "the end frame %lld is not among the %zu frames", static_cast<long long>(run->end.frame),
                  run->frames.size());
    const hk::RunEnd end = run->end;
    const size_t frames = run->frames.size();
    hk::ReplayVerifier verifier(std::move(*run));
    for (int64_t f = 0; f <= static_cast<int64_t>(frames) + 1 && f < 64; ++f) {
        HK_FUZZ_CHECK(verifier.FrameTime(f) >= 0, "a negative frame time");
        verifier.CheckFrame(f, {1.0f / 60, static_cast<uint64_t>(f)});
    }
    verifier.CheckEnd(end);
    HK_FUZZ_CHECK(verifier.done() && !verifier.message().empty(), "the end gave no verdict");
    return 0;
}
