#pragma once
// What it takes to play a run again and check it: the input of the game the run is in from
// that game's first frame (the program's start, or the restart that began it: a restart plays
// as the program's start would), each frame's real time and physics state hash, and, per
// physics step of the run, where the knight and its sword were (the ghost). Only the game
// under way is kept, so memory and files keep to the length of one run, not of the session.
// A completed run is written as three files with one stem:
//
//   <stem>.replay  the input, in the replay format (frames count from the game's first; keys
//                  held across the restart that began it are pressed in frame 1)
//   <stem>.verify  "hingeknight-run 1", then `key value` lines: seed, editor (0/1), end-frame,
//                  run-time (seconds, exact float), physics-hash (16 hex digits), keys (the six
//                  bound keys' names: walk left, right, sword left, right, checkpoint, restart),
//                  frames (the count), then one line per frame from 1: `<real seconds> <state hash>`
//   <stem>.ghost   "hingeknight-ghost 1", then one line per physics step:
//                  `<segment> <x> <y> <sword x> <sword y> <sword degrees> <form> <flip 0/1>`

#include "platform/input/replay_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct FrameSample {
    float realDelta = 0;
    uint64_t hash = 0;
};

struct GhostSample {
    int segment = 0;
    float x = 0, y = 0;
    float swordX = 0, swordY = 0, swordDegrees = 0;
    int form = 0;
    bool flip = false;
};

/// The end of a run as the checks need it.
struct RunEnd {
    int64_t frame = 0;
    float runTime = 0;
    uint64_t hash = 0;
};

struct RunVerifyData {
    uint64_t seed = 0;
    bool editor = false;
    RunEnd end;
    std::vector<std::string> keys;    // the bindings the run was played with
    std::vector<FrameSample> frames;  // [0] is frame 1

    /// Reads a .verify file; false with `error` "<file>:<line>: <reason>". The end frame must be
    /// one of the frames it lists.
    static std::optional<RunVerifyData> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<RunVerifyData> Parse(std::string_view text, std::string_view fileName, std::string& error);
};

/// The three files of a completed run, as text.
struct RunFiles {
    std::string replay, verify, ghost;
};

class RunRecorder {
public:
    /// Frames (and ghost samples) kept of one game: over four hours at 60 frames a second. A game
    /// that goes on longer keeps no replay.
    static constexpr int64_t kMaxFrames = 1'000'000;
    /// Larger .verify and .ghost files are refused.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    /// Room for a long run up front, so recording allocates nothing frame by frame.
    RunRecorder();

    /// A new game began after engine frame `lastFrame` with `held` already down (a restart):
    /// the recording starts again from its first frame.
    void StartGame(int64_t lastFrame, const std::vector<InputEvent>& held);
    /// The frame of the game under way that engine frame `frame` is, from 1.
    int64_t GameFrame(int64_t frame) const { return frame - _base; }

    /// An event applied in engine frame `frame`.
    void AddEvent(int64_t frame, const InputEvent& event);
    /// Engine frames arrive in order; a gap is filled with empty samples.
    void AddFrame(int64_t frame, FrameSample sample);
    const std::vector<FrameSample>& frames() const { return _frames; }
    /// The game has gone on past what is kept: its run keeps no replay.
    bool overflowed() const { return _overflowed; }

    void ClearGhost() { _ghost.clear(); }
    void AddGhost(const GhostSample& sample);
    const std::vector<GhostSample>& ghost() const { return _ghost; }

    /// The files of a run of this game that ended at `end` (game frames); false with `error`
    /// when the recording cannot make them.
    bool Files(const RunEnd& end, uint64_t seed, bool editor, const std::vector<std::string>& keys, RunFiles& out,
               std::string& error) const;

    static std::vector<GhostSample> LoadGhost(const std::filesystem::path& path, std::string& error);
    static std::vector<GhostSample> ParseGhost(std::string_view text, std::string_view fileName, std::string& error);

private:
    int64_t _base = 0;  // the engine frame before the game's first
    std::vector<ReplayEntry> _events;
    std::vector<FrameSample> _frames;
    std::vector<GhostSample> _ghost;
    bool _overflowed = false;
};

}  // namespace hk
