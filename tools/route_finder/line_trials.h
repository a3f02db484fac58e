#pragma once
// How forgiving a line is, played as a player plays it: each moment's keys (a press, a release, or
// both together) come at the moment the line waits for (a place, an event, or a time after the
// keys before) moved by a random few frames either way, the player reacting to the knight as it
// goes ("reacting"); or every key event of its recording moved in time, nothing reacting ("open
// loop"). Every trial is played from the game as it stands when asked (the line's start), each in
// a process of its own.

#include "platform/input/replay_file.h"
#include "tools/plans/plan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hk {

class ForkPool;
class RouteGame;

struct TrialResult {
    bool success = false;
    float furthest = -1e9f;  // the knight's largest x
    float endX = 0, endY = 0;
    int64_t frames = 0;      // played, or to the goal when it was reached
    double runTime = 0;      // at the goal, for lines from the title
};

/// A line played as written: its moments' frames and the knight's x on every frame.
struct NominalPlay {
    bool success = false;
    std::string error;            // an `until` not reached
    ReplayFile recording;
    std::vector<int64_t> moments;  // the frame each moment's keys went down on
    std::vector<float> xs;         // the knight's x after each frame, from frame 1
    int64_t frames = 0;            // played in all
    TrialResult result;
};

class LineTrials {
public:
    LineTrials(RouteGame& game, ForkPool& pool) : _game(game), _pool(pool) {}

    NominalPlay Nominal(const Plan& plan);
    /// `trials` reacting plays, each moment moved by a whole number of frames drawn evenly from
    /// -jitter..jitter (seeded: the same seed gives the same trials).
    std::vector<TrialResult> Reacting(const Plan& plan, int jitter, int trials, uint64_t seed);
    /// `trials` plays of the recording with every event moved likewise on its own, each for as
    /// long as the line took (`frames`) and a little more.
    std::vector<TrialResult> OpenLoop(const ReplayFile& recording, int64_t frames, int jitter, int trials, uint64_t seed);
    /// The frames moment `index` alone may move and the line still succeed: [lo, hi] around 0,
    /// searched out to `reach` each way; lo > hi when it fails on time.
    std::pair<int, int> Window(const Plan& plan, int index, int reach = 30);
    /// The replay of `plan` as the committed files hold it (PlanRunner::FinishRecording); empty
    /// when an `until` is not reached.
    std::string Record(const Plan& plan);

private:
    /// Plays the plan with these shifts (by moment); runs in the child.
    TrialResult Play(const Plan& plan, std::function<int(int)> shift);
    TrialResult PlayRecording(const ReplayFile& recording, int64_t frames);
    std::vector<TrialResult> RunAll(std::vector<std::function<TrialResult()>> jobs);

    RouteGame& _game;
    ForkPool& _pool;
};

}  // namespace hk
