#pragma once
// `--replay FILE --verify`: plays a saved run headless with the frame times it was played at,
// compares every frame's physics state with the recording, and passes only when the run ends
// on the recorded frame with the recorded run time and physics hash.

#include "game/speedrun/run_recorder.h"
#include "platform/app/app_session.h"

#include <string>

namespace hk {

class ReplayVerifier {
public:
    /// The verification under way in this program, if any; the speedrun manager reports to it.
    static inline ReplayVerifier* s_active = nullptr;
    /// What the last Run concluded, as it printed it.
    static inline std::string s_lastMessage;

    /// Runs the game on `options.replayFile` and its side file; the process exit code: 0 when
    /// it verifies, 1 when it does not, 2 when the files cannot be read.
    static int Run(AppOptions options, GameHooks hooks);

    void CheckFrame(int64_t frame, const FrameSample& sample);
    void CheckEnd(const RunEnd& end);

    bool done() const { return _done; }
    bool passed() const { return _passed; }
    const std::string& message() const { return _message; }

    explicit ReplayVerifier(RunVerifyData data) : _data(std::move(data)) {}
    /// The recorded frame time of `frame` (from 1); past the recording, 1/60 s.
    double FrameTime(int64_t frame) const;

private:
    void Finish(bool passed, std::string message);

    RunVerifyData _data;
    bool _done = false;
    bool _passed = false;
    std::string _message;
};

}  // namespace hk
