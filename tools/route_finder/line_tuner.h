#pragma once
// Makes a found line kinder to play and says how kind it is: Center moves each moment to the
// middle of the frames it may come in (its press window), one after another; Measure plays the
// line as players would (see line_trials.h) and names what it asks for.

#include "tools/plans/plan.h"
#include "tools/route_finder/route_line.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hk {

class LevelProfile;
class LineTrials;
class LineWriter;
class RouteGame;

/// One moment's press window: the frames it may come early or late by, and the knight's x over
/// them on the line as written.
struct PressWindow {
    int moment = 0;
    int lo = 0, hi = 0;  // frames; lo > hi when even on time it fails
    float x0 = 0, x1 = 0, at = 0;  // the knight's x at its earliest, latest and own frame
    size_t obstacle = 0;  // the obstacle ahead when it comes (LevelProfile::AheadIndex)
    double Milliseconds() const { return lo > hi ? 0.0 : (hi - lo + 1) * 1000.0 / 60.0; }
};

struct Forgiveness {
    bool success = false;  // as written
    int64_t frames = 0;    // to the goal, as written
    std::map<int, double> reacting, openLoop;  // success in percent, by jitter in frames
    std::map<int, std::string> failures;       // by jitter: where the reacting trials' failures gather
    std::vector<PressWindow> windows;          // of the moments after the first
};

class LineTuner {
public:
    LineTuner(RouteGame& game, LineTrials& trials, LineWriter& writer, const LevelProfile& profile)
        : _game(game), _trials(trials), _writer(writer), _profile(profile) {}

    /// Each moment after the first moved to the middle of its window.
    PlanLine Center(PlanLine moments);
    /// Success at each jitter (`trials` seeded trials each), reacting and open loop, and (when
    /// `windows`) every moment's window.
    Forgiveness Measure(const Plan& plan, const std::vector<int>& jitters, int trials, uint64_t seed, bool windows = true);
    /// Where the failed trials stopped, obstacle by obstacle: "7 at the pit at x 6-8 (...)".
    std::string WhereFailed(const std::vector<struct TrialResult>& results) const;

private:
    std::optional<Plan> PlanOf(const PlanLine& moments) const;

    RouteGame& _game;
    LineTrials& _trials;
    LineWriter& _writer;
    const LevelProfile& _profile;
};

}  // namespace hk
