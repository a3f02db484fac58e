/*
 * Replays a recorded run in a headless game and reaches one verdict. Run loads the recording,
 * installs hooks that restore the keys and feed each frame its recorded time, and starts the app.
 * While it plays, the checks are reached through s_active and compare the game with the recording;
 * the first verdict stops the frame loop and decides the exit code.
 */
#include "game/speedrun/replay_verifier.h"

#include "game/player/player_controller.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/settings/file_commit.h"

#include <fmt/format.h>

#include <cstdio>

namespace hk {

// Frames count from 1, so frame 1 reads entry 0. The fallback matters for the one extra frame Run
// allows: with 600 frames listed and the end at 600, frame 601 has no recorded time.
double ReplayVerifier::FrameTime(int64_t frame) const {
    if (frame >= 1 && frame <= static_cast<int64_t>(_data.frames.size()))
        return static_cast<double>(_data.frames[static_cast<size_t>(frame - 1)].realDelta);
    return 1.0 / 60.0;
}

// Only the first verdict counts, so the message names the earliest divergence and not one that
// follows from it.
void ReplayVerifier::Finish(bool passed, std::string message) {
    if (_done) return;
    _done = true;
    _passed = passed;
    _message = std::move(message);
}

// Frames outside the recording are passed over, not failed; a run that goes on too long is caught
// by CheckEnd or by the frame limit in Run.
void ReplayVerifier::CheckFrame(int64_t frame, const FrameSample& sample) {
    if (_done || frame < 1 || frame > static_cast<int64_t>(_data.frames.size())) return;
    const FrameSample& want = _data.frames[static_cast<size_t>(frame - 1)];
    if (want.hash != sample.hash)
        Finish(false, fmt::format("the replay diverged at frame {}: physics hash {:016x}, recorded {:016x}", frame,
                                  sample.hash, want.hash));
}

// The end frame is compared first, as time and hash mean little if the runs ended on different
// frames. Run times must match exactly, with no tolerance: the replay has to reproduce the run,
// not come close to it.
void ReplayVerifier::CheckEnd(const RunEnd& end) {
    if (_done) return;
    const RunEnd& want = _data.end;
    if (end.frame < want.frame)
        Finish(false, fmt::format("the replay diverged at frame {}: the run ended there, recorded at frame {}", end.frame,
                                  want.frame));
    else if (end.frame > want.frame)
        Finish(false, fmt::format("the replay diverged at frame {}: the run did not end there as recorded but at frame {}",
                                  want.frame, end.frame));
    else if (end.runTime != want.runTime || end.hash != want.hash)
        Finish(false, fmt::format("the replay diverged at frame {}: run time {} and physics hash {:016x}, recorded {} and {:016x}",
                                  end.frame, end.runTime, end.hash, want.runTime, want.hash));
    else
        Finish(true, fmt::format("the replay verifies: the run ends at frame {} with run time {} s and physics hash {:016x}",
                                 end.frame, end.runTime, end.hash));
}

int ReplayVerifier::Run(AppOptions options, GameHooks hooks) {
    // A stored run (in a settings folder's speedrun folder) as the game's start would leave it:
    // a save a crash interrupted is finished before its files are read.
    const std::filesystem::path folder = std::filesystem::path(options.replayFile).parent_path();
    if (folder.filename() == "speedrun") {
        std::string note;
        if (RecoverCommit(folder.parent_path() / FileCommit::kJournalName, note) != CommitRecovery::None)
            Log::Warning("{}", note);
    }
    // The side file shares the replay's folder and stem: a.txt is checked against a.verify.
    std::filesystem::path side = options.replayFile;
    side.replace_extension(".verify");
    std::string error;
    std::optional<RunVerifyData> data = RunVerifyData::Load(side, error);
    if (!data) {
        Log::Error("cannot verify {}: {}", options.replayFile, error);
        return 2;
    }
    // The run as it was played, and nothing written to the player's settings or records.
    options.headless = true;
    options.inMemorySettings = true;
    options.seed = data->seed;
    options.editor = options.editor || data->editor;
    options.frames.reset();
    ReplayVerifier verifier(std::move(*data));
    // The pointer and the frame hook below both refer to this local object, so it must outlive
    // RunApp, and the pointer is cleared as soon as that returns.
    s_active = &verifier;
    // One frame beyond the recorded end, so that a run ending late can still report its own end.
    // With the end at 600, frame 601 is played and the request for 602 fails the run.
    const int64_t limit = verifier._data.end.frame + 1;
    // The keys the run was bound to, in place of the defaults, before the controller reads them.
    const std::vector<std::string> keys = verifier._data.keys;
    // Copied out first, because the hook that calls it is about to replace it.
    auto setUp = hooks.setUp;
    hooks.setUp = [setUp, keys](Engine& engine) {
        if (setUp) setUp(engine);
        PlayerController* pc = PlayerController::Instance.get();
        if (!pc || keys.size() != 6) return;
        KeyCode* fields[] = {&pc->_moveLeftKey, &pc->_moveRightKey, &pc->_swordLeftKey, &pc->_swordRightKey,
                             &pc->_checkPointKey, &pc->_fullResetKey};
        // The names follow the order of the fields above. A name that is not known leaves that key
        // as it was.
        for (size_t i = 0; i < keys.size(); ++i)
            if (const auto code = KeyCodeFromName(keys[i])) *fields[i] = *code;
        pc->SaveKeyMapping();
    };
    // Returning false ends the game loop. The verdict is tested before the frame as well as after
    // it, so no frame is played once it is known.
    hooks.runFrame = [&verifier, limit](Engine& engine) {
        const int64_t next = engine.clock().frameCount + 1;
        if (verifier.done()) return false;
        if (next > limit) {
            verifier.Finish(false, fmt::format("the replay diverged at frame {}: the run did not end there as recorded "
                                               "(nor by frame {})",
                                               limit - 1, limit));
            return false;
        }
        engine.RunFrame(verifier.FrameTime(next));
        return !verifier.done();
    };
    const int started = RunApp(options, hooks);
    s_active = nullptr;
    // The app's own failure code is passed on only when there is no verdict; once there is one, it
    // alone decides between 0 and 1.
    if (started != 0 && !verifier.done()) return started;
    if (!verifier.done()) verifier.Finish(false, "the game stopped before the run ended");
    s_lastMessage = verifier.message();
    std::fprintf(verifier.passed() ? stdout : stderr, "%s: %s\n", options.replayFile.c_str(), verifier.message().c_str());
    return verifier.passed() ? 0 : 1;
}

}  // namespace hk
