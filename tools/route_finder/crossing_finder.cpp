/*
 * Searches a started game for lines and passes each one it keeps through one closure, which
 * records it, scores it and checks that its recording replays. Game, level profile and trial pool
 * are set up once and shared by the search, the tuner and the writer, so the game must have
 * started first. The fastest line is handled first, then the forgiving candidates compete for one
 * place, then the committed plan is measured the same way. A stage that yields nothing leaves its
 * optional unset, and the call still succeeds.
 */
#include "tools/route_finder/crossing_finder.h"

#include "platform/core/engine.h"
#include "platform/input/replay_file.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/line_trials.h"
#include "tools/route_finder/line_writer.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace hk {

bool FindCrossing(const RouteStart& start, const FinderOptions& o, CrossingResult& result, std::string& error) {
    RouteGame game;
    if (!game.Start(start, o.assets, error)) return false;
    result.start = start;
    LevelProfile profile;
    // One unit of margin at each side, so the floor under the start and under the goal is part of
    // the profile.
    profile.Read(game.session().engine(), game.Observe().x - 1, game.GoalX() + 1);
    for (const Obstacle& ob : profile.obstacles()) result.obstacles.push_back(ob.Name());
    RouteSearch search(game, profile, o.search);
    const std::vector<FoundRoute> lines = search.Find();
    result.search = search.stats();
    // Copied before the forgiving searches below add their seconds to result.search.
    result.findSeconds = result.search.seconds;

    ForkPool pool(o.search.workers);
    LineTrials trials(game, pool);
    LineWriter writer(game);
    LineTuner tuner(game, trials, writer, profile);
    const auto found = [&](const Plan& plan) {
        FoundLine f;
        f.plan = plan.text;
        f.replay = trials.Record(plan);
        if (o.measure) {
            f.forgiveness = tuner.Measure(plan, o.jitters, o.trials, o.seed);
        } else {
            const NominalPlay nominal = trials.Nominal(plan);
            f.forgiveness.success = nominal.success;
            f.forgiveness.frames = nominal.result.frames;
        }
        // What it writes must replay: its recording played back reaches the goal too.
        std::string error;
        // The local error keeps a failed parse from the caller; it only leaves replays false. The
        // forgiveness must be filled before this, as its frame count plus 60 goes to the playback.
        const std::optional<ReplayFile> replay = ReplayFile::Parse(f.replay, "replay", error);
        f.replays = replay && trials.OpenLoop(*replay, f.forgiveness.frames + 60, 0, 1, o.seed).front().success;
        return f;
    };
    if (!lines.empty())
        if (std::optional<Plan> plan =
                writer.CrossingPlan(lines.front().moments, {"The fastest line tools/route_finder found from nothing."})) {
            // Named as it is written (<crossing>-fastest.plan), so its recording names it.
            plan->name = start.Name() + "-fastest.plan";
            result.fastest = found(*plan);
        }
    if (o.tune && !lines.empty()) {
        // Searches of their own that keep the lines whose moves bear a player's timing (a few
        // frames off, and more), their fastest lines made kinder and tried as players would.
        std::vector<PlanLine> candidates{lines.front().moments};
        // With the defaults, two searches give up to 4 lines each, so with the fastest there are
        // at most 9 candidates and 18 tries.
        for (const int jitter : o.forgivingJitters) {
            SearchOptions kind = o.search;
            kind.forgiving = true;
            kind.jitter = jitter;
            RouteSearch kindSearch(game, profile, kind);
            const std::vector<FoundRoute> kindLines = kindSearch.Find();
            result.search.seconds += kindSearch.stats().seconds;
            result.search.tries += kindSearch.stats().tries;
            for (size_t i = 0; i < kindLines.size() && static_cast<int>(i) < o.tuned; ++i)
                candidates.push_back(kindLines[i].moments);
        }
        std::optional<Plan> best;
        std::tuple<bool, double, int64_t> bestScore{false, -1, 0};
        // Each as found and centred: a moment alone in the middle of its window is not always
        // kinder when all of them come off time together.
        std::vector<std::pair<PlanLine, bool>> tries;
        for (const PlanLine& candidate : candidates) {
            tries.push_back({tuner.Center(candidate), true});
            tries.push_back({candidate, false});
        }
        for (const auto& [candidate, centred] : tries) {
            const std::optional<Plan> plan = writer.CrossingPlan(
                candidate, centred ? std::vector<std::string>{"A forgiving line tools/route_finder found from nothing: its moves bear a player's",
                                                              "timing, each moment in the middle of the frames it may come in."}
                                   : std::vector<std::string>{"A forgiving line tools/route_finder found from nothing: its moves bear a player's",
                                                              "timing."});
            if (!plan) continue;
            // Half the trials and another seed than the final measure in found, so the choice and
            // the reported figures do not rest on the same seed. The list must hold 3 and 6, which
            // are looked up just below.
            const Forgiveness quick = tuner.Measure(*plan, {3, 6}, o.trials / 2, o.seed + 100, false);
            if (!quick.success) continue;
            const double r3 = quick.reacting.at(3), r6 = quick.reacting.at(6);
            if (o.search.verbose)
                std::fprintf(stderr, "candidate: %.2f s, ±3 %.0f%%, ±6 %.0f%%\n%s", quick.frames / 60.0, r3, r6, plan->text.c_str());
            // Compared left to right: passing both thresholds counts first, then the sum, then
            // fewer frames. So 96 and 86 (182, passes) beats 100 and 84 (184, does not). An equal
            // score keeps the earlier try, which for one candidate is the centred one.
            const std::tuple<bool, double, int64_t> score{r3 >= 95 && r6 >= 85, r3 + r6, -quick.frames};
            if (!best || score > bestScore) best = plan, bestScore = score;
        }
        if (best) result.forgiving = found(*best);
    }
    if (!o.committedPlan.empty()) {
        if (const std::optional<Plan> plan = Plan::Load(o.committedPlan, error)) result.committed = found(*plan);
        // A committed plan that does not load is no failure of the crossing, so no message is left
        // beside the true returned.
        error.clear();
    }
    return true;
}

}  // namespace hk
