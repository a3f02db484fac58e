#pragma once
// What it takes to play a run again and check it: the session's input from its first frame,
// each frame's real time and physics state hash, and, per physics step, where the knight and
// its sword were (the ghost). A completed run is written as three files with one stem:
//
//   <stem>.replay  the input, in the replay format (frames count from the session's first)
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

    /// Reads a .verify file; false with `error` "<file>:<line>: <reason>".
    static std::optional<RunVerifyData> Load(const std::filesystem::path& path, std::string& error);
};

class RunRecorder {
public:
    /// Room for a long run up front, so recording allocates nothing frame by frame.
    RunRecorder();

    void AddEvent(int64_t frame, const InputEvent& event);
    /// Frames arrive in order from 1; a gap is filled with empty samples.
    void AddFrame(int64_t frame, FrameSample sample);
    const std::vector<FrameSample>& frames() const { return _frames; }

    void ClearGhost() { _ghost.clear(); }
    void AddGhost(const GhostSample& sample) { _ghost.push_back(sample); }
    const std::vector<GhostSample>& ghost() const { return _ghost; }

    /// Writes `<stem>.replay`, `.verify` and `.ghost` for a run that ended at `end`.
    bool Save(const std::filesystem::path& stem, const RunEnd& end, uint64_t seed, bool editor,
              const std::vector<std::string>& keys, std::string& error) const;

    static std::vector<GhostSample> LoadGhost(const std::filesystem::path& path, std::string& error);

private:
    std::vector<ReplayEntry> _events;
    std::vector<FrameSample> _frames;
    std::vector<GhostSample> _ghost;
};

}  // namespace hk
