// The route finder: proves a crossing passable by finding a line through it on the headless
// game, measures how forgiving a line is as a player plays it, and finds the fastest full run.
// See --help.

#include "game/flow/achievement_manager.h"
#include "tools/plans/plan.h"
#include "tools/plans/plan_runner.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/line_trials.h"
#include "tools/route_finder/route_game.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hk;

constexpr const char* kUsage =
    "Usage: route_finder --measure PLAN [--trials N] [--jitters 1,2,3,6] [--workers N] [--seed N]\n"
    "       route_finder --record PLAN [--out FILE]\n";

struct Options {
    std::string measure, record, out, assets;
    bool verbose = false;
    int trials = 40, workers = 8;
    uint64_t seed = 1;
    std::vector<int> jitters{1, 2, 3, 6};
};

bool ParseInt(std::string_view v, int& out) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string_view v = argv[++i];
        bool ok = true;
        if (a == "--measure") o.measure = v;
        else if (a == "--record") o.record = v;
        else if (a == "--out") o.out = v;
        else if (a == "--assets") o.assets = v;
        else if (a == "--trials") ok = ParseInt(v, o.trials) && o.trials > 0;
        else if (a == "--workers") ok = ParseInt(v, o.workers) && o.workers > 0;
        else if (a == "--seed") {
            int s = 0;
            ok = ParseInt(v, s);
            o.seed = static_cast<uint64_t>(s);
        } else if (a == "--jitters") {
            o.jitters.clear();
            std::string s(v);
            std::replace(s.begin(), s.end(), ',', ' ');
            std::istringstream in(s);
            for (int j; in >> j;) o.jitters.push_back(j);
            ok = !o.jitters.empty();
        } else ok = false;
        if (!ok) {
            std::fprintf(stderr, "route_finder: bad option %s %s\n", argv[i - 1], argv[i]);
            return false;
        }
    }
    return !o.measure.empty() || !o.record.empty();
}

/// Where a plan begins, from its header: "# crossing: stage S form F", "# full run", "# from the title".
bool StartOfPlan(const Plan& plan, RouteStart& start) {
    static const std::regex crossing(R"(#\s*crossing:\s*stage\s+(\d+)\s+form\s+(\d+))");
    std::smatch m;
    if (std::regex_search(plan.header, m, crossing)) {
        start.stage = std::stoi(m[1]);
        start.form = std::stoi(m[2]);
        return true;
    }
    start.fromTitle = std::regex_search(plan.header, std::regex(R"(#\s*(full run|from the title))"));
    return start.fromTitle;
}

double Rate(const std::vector<TrialResult>& r) {
    if (r.empty()) return 0;
    return 100.0 * static_cast<double>(std::count_if(r.begin(), r.end(), [](const TrialResult& t) { return t.success; })) /
           static_cast<double>(r.size());
}

std::string WhereFailed(const LevelProfile& profile, const std::vector<TrialResult>& r) {
    std::map<size_t, int> at;
    for (const TrialResult& t : r)
        if (!t.success) ++at[profile.AheadIndex(t.furthest)];
    std::string out;
    for (const auto& [i, n] : at) out += (out.empty() ? "" : "; ") + std::to_string(n) + " at " + profile.NameAt(i);
    return out.empty() ? "-" : out;
}

/// Plays a plan from where it begins and writes its replay as the committed files hold it.
int Record(const Options& o) {
    std::string error;
    const std::optional<Plan> plan = Plan::Load(o.record, error);
    RouteStart start;
    if (!plan || !StartOfPlan(*plan, start)) {
        std::fprintf(stderr, "route_finder: %s\n", plan ? (o.record + ":1: no start in the header").c_str() : error.c_str());
        return 1;
    }
    RouteGame game;
    if (!game.Start(start, o.assets, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    PlanRunner runner(game.session());
    const bool ran = runner.Run(*plan, error);
    const std::string text = runner.FinishRecording(*plan);
    const KnightState s = game.Observe();
    std::string unlocked;
    for (const std::string& name : AchievementManager::s_unlockedNames) unlocked += " " + name;
    std::printf("%s: %lld frames, the knight at %.2f, %.2f, run time %.2f, unlocked:%s\n", plan->name.c_str(),
                static_cast<long long>(runner.frame()), s.x, s.y, game.RunTime(), unlocked.c_str());
    if (!ran) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    if (!o.out.empty()) {
        std::ofstream file(o.out);
        file << text;
        if (!file) {
            std::fprintf(stderr, "route_finder: cannot write %s\n", o.out.c_str());
            return 1;
        }
    }
    return 0;
}

int Measure(const Options& o) {
    std::string error;
    const std::optional<Plan> plan = Plan::Load(o.measure, error);
    if (!plan) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    RouteStart start;
    if (!StartOfPlan(*plan, start)) {
        std::fprintf(stderr, "route_finder: %s:1: the header says neither \"crossing: stage S form F\" nor \"full run\"\n",
                     plan->name.c_str());
        return 1;
    }
    RouteGame game;
    if (!game.Start(start, o.assets, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    LevelProfile profile;
    const KnightState here = game.Observe();
    profile.Read(game.session().engine(), here.x - 1, game.GoalX() < 1e8f ? game.GoalX() + 1 : here.x + 200);
    std::printf("obstacles:");
    for (const Obstacle& ob : profile.obstacles()) std::printf(" %s;", ob.Name().c_str());
    std::printf("\n");
    ForkPool pool(o.workers);
    LineTrials trials(game, pool);
    const NominalPlay nominal = trials.Nominal(*plan);
    std::printf("%s (%s): as written %s in %lld frames%s%s\n", plan->name.c_str(), start.Title().c_str(),
                nominal.success ? "reaches the goal" : "FAILS", static_cast<long long>(nominal.result.frames),
                nominal.error.empty() ? "" : "; ", nominal.error.c_str());
    for (int j : o.jitters) {
        const std::vector<TrialResult> r = trials.Reacting(*plan, j, o.trials, o.seed);
        const std::vector<TrialResult> open = trials.OpenLoop(nominal.recording, nominal.frames, j, o.trials, o.seed);
        std::printf("  ±%d frames: reacting %.0f%% (failures: %s), open loop %.0f%% (failures: %s)\n", j, Rate(r),
                    WhereFailed(profile, r).c_str(), Rate(open), WhereFailed(profile, open).c_str());
        if (o.verbose)
            for (const TrialResult& t : r)
                if (!t.success) std::printf("    failed: furthest %.2f, ended at %.2f, %.2f\n", t.furthest, t.endX, t.endY);
        std::fflush(stdout);
    }
    for (size_t m = 0; m < nominal.moments.size(); ++m) {
        const auto [lo, hi] = trials.Window(*plan, static_cast<int>(m));
        const int64_t f = nominal.moments[m];
        const float x = f >= 1 && static_cast<size_t>(f) <= nominal.xs.size() ? nominal.xs[static_cast<size_t>(f - 1)] : 0;
        std::printf("  moment %zu at frame %lld (x %.2f, before %s): window %d..%d frames (%.0f ms)\n", m,
                    static_cast<long long>(f), x, profile.NameAt(profile.AheadIndex(x)).c_str(), lo, hi,
                    lo > hi ? 0.0 : (hi - lo + 1) * 1000.0 / 60.0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return o.record.empty() ? Measure(o) : Record(o);
}
