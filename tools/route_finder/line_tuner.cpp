/*
 * Moves a line's moments towards the middle of their press windows, and measures how often a line
 * succeeds under jitter. Both start from a nominal play, whose moment frames and knight positions
 * turn shifts in frames into waits and places. LineTrials does the playing, LineWriter turns
 * moments into a plan, and the level profile names where failures fall.
 */
#include "tools/route_finder/line_tuner.h"

#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/line_trials.h"
#include "tools/route_finder/line_writer.h"
#include "tools/route_finder/route_game.h"

#include <algorithm>
#include <map>

namespace hk {

std::optional<Plan> LineTuner::PlanOf(const PlanLine& moments) const { return _writer.CrossingPlan(moments, {}); }

// Plan, nominal play and window are made anew for each moment, because moving one changes the
// frames of those after it. If the line stops parsing or succeeding, the moments are returned as
// moved so far.
PlanLine LineTuner::Center(PlanLine moments) {
    for (size_t m = 1; m < moments.moments.size(); ++m) {
        const std::optional<Plan> plan = PlanOf(moments);
        if (!plan) break;
        const NominalPlay nominal = _trials.Nominal(*plan);
        if (!nominal.success || nominal.moments.size() != moments.moments.size()) break;
        const auto [lo, hi] = _trials.Window(*plan, static_cast<int>(m));
        if (lo > hi) continue;
        // Division rounds towards zero, so the move leans to the original frame: a window of -2 to
        // 5 gives 1, and -5 to 2 gives -1.
        const int c = (lo + hi) / 2;
        if (c == 0) continue;
        const int64_t previous = nominal.moments[m - 1];
        // A moment stays at least one frame after the one before it.
        const int64_t at = std::max(previous + 1, nominal.moments[m] + c);
        PlanMoment& pm = moments.moments[m];
        if (pm.wait == PlanMoment::Wait::Time) {
            pm.frames = static_cast<int>(at - previous);
        } else if (pm.wait == PlanMoment::Wait::Place) {
            // Moved to where the knight is on the frame it should come; kept where it was when
            // the knight is not going forwards there.
            float x = 0;
            if (PlaceFor(nominal.xs, previous, at - 1, x)) pm.x = x, pm.frames = static_cast<int>(at - previous);
        }
    }
    return moments;
}

std::string LineTuner::WhereFailed(const std::vector<TrialResult>& results) const {
    std::map<size_t, int> at;
    for (const TrialResult& t : results)
        if (!t.success) ++at[_profile.AheadIndex(t.furthest)];
    // Sorted backwards by count, so the obstacle with the most failures comes first; on equal
    // counts the later obstacle does.
    std::vector<std::pair<int, size_t>> sorted;
    for (const auto& [i, n] : at) sorted.push_back({n, i});
    std::sort(sorted.rbegin(), sorted.rend());
    std::string out;
    for (const auto& [n, i] : sorted) out += (out.empty() ? "" : "; ") + std::to_string(n) + " at " + _profile.NameAt(i);
    return out.empty() ? "-" : out;
}

Forgiveness LineTuner::Measure(const Plan& plan, const std::vector<int>& jitters, int trials, uint64_t seed,
                               bool windows) {
    Forgiveness f;
    const NominalPlay nominal = _trials.Nominal(plan);
    f.success = nominal.success;
    // Frames to the goal, while the open loop trials below get nominal.frames, all that the plan
    // played.
    f.frames = nominal.result.frames;
    const auto rate = [](const std::vector<TrialResult>& r) {
        const auto ok = std::count_if(r.begin(), r.end(), [](const TrialResult& t) { return t.success; });
        return r.empty() ? 0.0 : 100.0 * static_cast<double>(ok) / static_cast<double>(r.size());
    };
    for (int j : jitters) {
        const std::vector<TrialResult> reacting = _trials.Reacting(plan, j, trials, seed);
        f.reacting[j] = rate(reacting);
        f.failures[j] = WhereFailed(reacting);
        f.openLoop[j] = rate(_trials.OpenLoop(nominal.recording, nominal.frames, j, trials, seed));
    }
    // xs[0] is the x after frame 1, hence the frame less one. Frames past the end of the play give
    // its last x.
    const auto xAfter = [&](int64_t frame) {
        return frame >= 1 && static_cast<size_t>(frame) <= nominal.xs.size() ? nominal.xs[static_cast<size_t>(frame - 1)]
                                                                              : nominal.xs.empty() ? 0.0f : nominal.xs.back();
    };
    for (size_t m = 1; windows && m < nominal.moments.size(); ++m) {
        PressWindow w;
        w.moment = static_cast<int>(m);
        std::tie(w.lo, w.hi) = _trials.Window(plan, w.moment);
        const int64_t at = nominal.moments[m];
        w.at = xAfter(at - 1);
        w.obstacle = _profile.AheadIndex(w.at);
        // Clamped to include 0, so a window of {1, 0}, which fails even on time, gives x0 and x1
        // equal to the moment's own x.
        w.x0 = xAfter(at - 1 + std::min(w.lo, 0));
        w.x1 = xAfter(at - 1 + std::max(w.hi, 0));
        f.windows.push_back(w);
    }
    return f;
}

}  // namespace hk
