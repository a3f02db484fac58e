// The route finder: proves the level passable by finding a line through each crossing on the
// headless game from nothing, measures how forgiving a line is as a player plays it, and finds
// the fastest full run it can. See kUsage.

#include "game/flow/achievement_manager.h"
#include "tools/plans/plan.h"
#include "tools/plans/plan_runner.h"
#include "tools/route_finder/crossing_finder.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/full_run_finder.h"
#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/line_trials.h"
#include "tools/route_finder/line_tuner.h"
#include "tools/route_finder/line_writer.h"
#include "tools/route_finder/route_game.h"
#include "tools/route_finder/route_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace hk;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: route_finder --find --stage S --form F [--out DIR] [--check]   one crossing from nothing\n"
    "       route_finder --full-run [--out DIR] [--resume PARTIAL.plan]    the fastest full run it finds\n"
    "       route_finder --report FILE.md [--crossings S:F,..] [--no-full-run] [--out DIR]\n"
    "                                      every crossing (and the full run) found and measured; FILE.json beside\n"
    "       route_finder --measure PLAN                                     how forgiving a line is\n"
    "       route_finder --record PLAN [--out FILE]                         a plan's replay\n"
    "Search:   [--budget SECONDS] [--beam N] [--step FRAMES] [--place-step X] [--hold-steps N] [--quick]\n"
    "Measure:  [--trials N] [--jitters 1,2,3,6] [--seed N] [--plans DIR] (committed plans: tests/replays/plans)\n"
    "Any:      [--workers N] (8) [--assets DIR] [--verbose]\n";

// mode is the chosen command without its dashes, and file is the argument of --measure, --record
// or --report. What the finder itself needs sits in finder, which the commands copy or pass on.
struct Options {
    std::string mode, file, out, plans = "tests/replays/plans";
    int stage = 0, form = 0;
    bool check = false, fullRun = true, verbose = false;
    std::vector<RouteStart> crossings;
    FinderOptions finder;
};

// The whole text must be a number: an empty string, "12x" and "+5" are refused. After a refusal
// out may already have changed, as "12x" leaves 12 in it.
bool ParseInt(std::string_view v, int& out) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

// Follows the same whole-text rule, and reads a point as the decimal sign whatever the locale.
bool ParseFloat(std::string_view v, float& out) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

// A stage is crossed in its own form or a later one, so five forms give 1+2+3+4+5 = 15 crossings,
// beginning 0:0, 0:1, 1:1.
std::vector<RouteStart> AllCrossings() {
    std::vector<RouteStart> out;
    for (int form = 0; form < 5; ++form)
        for (int stage = 0; stage <= form; ++stage) out.push_back({false, stage, form});
    return out;
}

// Takes words such as "0:1,1:1", stage before form, and refuses a stage beyond its form. Order and
// repeats are kept, so a crossing named twice is searched twice. An empty list is refused too.
bool ParseCrossings(std::string_view v, std::vector<RouteStart>& out) {
    out.clear();
    std::string s(v);
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (std::string word; in >> word;) {
        const size_t colon = word.find(':');
        int stage = 0, form = 0;
        if (colon == std::string::npos || !ParseInt(std::string_view(word).substr(0, colon), stage) ||
            !ParseInt(std::string_view(word).substr(colon + 1), form) || stage < 0 || stage > form)
            return false;
        out.push_back({false, stage, form});
    }
    return !out.empty();
}

// Options apply from left to right and later ones win: "--quick --beam 4" searches with a beam of
// 4, "--beam 4 --quick" with 2. Options without a value are dealt with first, because everything
// below them takes the next argument.
bool ParseOptions(int argc, char** argv, Options& o) {
    SearchOptions& search = o.finder.search;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--find" || a == "--full-run") {
            o.mode = a.substr(2);
            continue;
        }
        if (a == "--verbose" || a == "--check" || a == "--no-full-run" || a == "--quick") {
            if (a == "--verbose") o.verbose = search.verbose = true;
            if (a == "--check") o.check = true;
            if (a == "--no-full-run") o.fullRun = false;
            if (a == "--quick") {
                // Small enough for a check that runs with every build: a narrow beam on a coarse grid.
                search.beam = 2, search.placeStep = 1.0f, search.holdSteps = 4;
                // A quick search skips tuning and measuring as well as narrowing the beam.
                o.finder.tune = o.finder.measure = false;
            }
            continue;
        }
        // Whatever follows is taken as the value, even if it looks like an option: "--out --check"
        // names a directory "--check". An option at the very end with nothing after it fails here.
        if (i + 1 >= argc) return false;
        const std::string_view v = argv[++i];
        bool ok = true;
        int n = 0;
        if (a == "--measure" || a == "--record" || a == "--report") o.mode = a.substr(2), o.file = v;
        else if (a == "--out") o.out = v;
        else if (a == "--plans") o.plans = v;
        else if (a == "--resume") o.finder.resumePlan = v;
        else if (a == "--assets") o.finder.assets = v;
        else if (a == "--stage") ok = ParseInt(v, o.stage) && o.stage >= 0;
        else if (a == "--form") ok = ParseInt(v, o.form) && o.form >= 0;
        else if (a == "--crossings") ok = ParseCrossings(v, o.crossings);
        else if (a == "--trials") ok = ParseInt(v, o.finder.trials) && o.finder.trials > 0;
        else if (a == "--workers") ok = ParseInt(v, search.workers) && search.workers > 0;
        else if (a == "--beam") ok = ParseInt(v, search.beam) && search.beam > 0;
        else if (a == "--step") ok = ParseInt(v, search.step) && search.step > 0;
        else if (a == "--hold-steps") ok = ParseInt(v, search.holdSteps) && search.holdSteps > 0;
        else if (a == "--jitter") ok = ParseInt(v, search.jitter) && search.jitter > 0;
        else if (a == "--shadows") ok = ParseInt(v, search.shadows) && search.shadows >= 0;
        else if (a == "--shift-cost") ok = ParseInt(v, search.shiftCost) && search.shiftCost >= 0;
        else if (a == "--tuned") ok = ParseInt(v, o.finder.tuned) && o.finder.tuned > 0;
        else if (a == "--place-step") ok = ParseFloat(v, search.placeStep) && search.placeStep > 0;
        else if (a == "--budget") {
            ok = ParseInt(v, n) && n > 0;
            search.budget = n;
        } else if (a == "--seed") {
            // Read as a signed number first, so that a negative seed is refused instead of
            // wrapping round in the cast.
            ok = ParseInt(v, n) && n >= 0;
            o.finder.seed = static_cast<uint64_t>(n);
        } else if (a == "--jitters") {
            // Clears the defaults, so the list given replaces them. These are the jitters a line
            // is measured at; the search has its own in --jitter.
            o.finder.jitters.clear();
            std::string s(v);
            std::replace(s.begin(), s.end(), ',', ' ');
            std::istringstream in(s);
            for (int j; in >> j;) o.finder.jitters.push_back(j);
            ok = !o.finder.jitters.empty();
        } else ok = false;
        if (!ok) {
            // i already stands on the value here, so the option's name is one before it.
            std::fprintf(stderr, "route_finder: bad option %s %s\n", argv[i - 1], argv[i]);
            return false;
        }
    }
    // With no --crossings, a report covers them all.
    if (o.crossings.empty()) o.crossings = AllCrossings();
    return !o.mode.empty();
}

/// Where a plan begins, from its header: "# crossing: stage S form F", "# full run", "# from the title".
bool StartOfPlan(const Plan& plan, RouteStart& start) {
    static const std::regex crossing(R"(#\s*crossing:\s*stage\s+(\d+)\s+form\s+(\d+))");
    std::smatch m;
    // This is the header LineWriter puts on a crossing's plan: "# crossing: stage 2 form 3" gives
    // stage 2 and form 3. It is looked for first, so it wins over a mention of a full run.
    if (std::regex_search(plan.header, m, crossing)) {
        start.stage = std::stoi(m[1]);
        start.form = std::stoi(m[2]);
        return true;
    }
    // With neither header fromTitle stays false, and the caller learns that the plan names no
    // start.
    start.fromTitle = std::regex_search(plan.header, std::regex(R"(#\s*(full run|from the title))"));
    return start.fromTitle;
}

// An error in making the directories is not reported by itself: the file then fails to open, the
// stream turns false, and the one message below covers both.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path);
    file << text;
    if (file) return true;
    std::fprintf(stderr, "route_finder: cannot write %s\n", path.string().c_str());
    return false;
}

// Gives text like "±1 100%, ±2 95%; open loop ±1 60% ±2 20%". The maps are ordered, so jitters
// come out rising however they were given.
std::string Rates(const Forgiveness& f) {
    std::string out;
    for (const auto& [j, r] : f.reacting) {
        char b[64];
        std::snprintf(b, sizeof b, "%s±%d %.0f%%", out.empty() ? "" : ", ", j, r);
        out += b;
    }
    out += "; open loop";
    for (const auto& [j, r] : f.openLoop) {
        char b[64];
        std::snprintf(b, sizeof b, " ±%d %.0f%%", j, r);
        out += b;
    }
    return out;
}

// obstacles holds the names in the profile's order, so that a window's obstacle can index it; an
// index equal to its size means the run-out. lo is printed with its sign turned: -3 to 5 reads "3
// early to 5 late (150 ms)", nine frames at 60 a second.
void PrintLine(const char* what, const std::optional<FoundLine>& line, const std::vector<std::string>& obstacles) {
    if (!line) {
        std::printf("  %s: none\n", what);
        return;
    }
    const Forgiveness& f = line->forgiveness;
    std::printf("  %s: %.2f s, reacting %s\n", what, f.frames / 60.0, Rates(f).c_str());
    // "-" is what WhereFailed gives when no trial failed.
    for (const auto& [j, where] : f.failures)
        if (where != "-") std::printf("    failures at ±%d: %s\n", j, where.c_str());
    for (const PressWindow& w : f.windows)
        std::printf("    moment %d before %s: %d early to %d late (%.0f ms), x %.2f to %.2f\n", w.moment,
                    w.obstacle < obstacles.size() ? obstacles[w.obstacle].c_str() : "the run-out to the end", -w.lo, w.hi,
                    w.Milliseconds(), w.x0, w.x1);
}

/// Writes a crossing's lines into `dir`: <name>.plan and .txt (forgiving), <name>-fastest.*.
bool WriteLines(const fs::path& dir, const CrossingResult& r) {
    // A line that was not found is passed over and does not count as a failure. After a failed
    // write the remaining files are not tried.
    bool ok = true;
    const std::string name = r.start.Name();
    if (r.forgiving) ok = WriteFile(dir / (name + ".plan"), r.forgiving->plan) && WriteFile(dir / (name + ".txt"), r.forgiving->replay);
    if (r.fastest)
        ok = ok && WriteFile(dir / (name + "-fastest.plan"), r.fastest->plan) &&
             WriteFile(dir / (name + "-fastest.txt"), r.fastest->replay);
    return ok;
}

// Exits with 0 when a fastest line was found, written if asked, and, under --check, proved.
// Results are printed and written before those tests, so a run that ends in failure still shows
// what it has.
int Find(Options& o) {
    const RouteStart start{false, o.stage, o.form};
    const fs::path committed = fs::path(o.plans) / (start.Name() + ".plan");
    // Set when the file is there, so a crossing without a committed plan can still be searched.
    if (fs::exists(committed)) o.finder.committedPlan = committed.string();
    CrossingResult r;
    std::string error;
    // False means the search could not be done, and error says why. A search that ran but found no
    // line returns true and leaves r.fastest empty, which is tested further down.
    if (!FindCrossing(start, o.finder, r, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: searched in %.1f s (%lld tries)%s\n", start.Title().c_str(), r.search.seconds,
                static_cast<long long>(r.search.tries), r.search.outOfTime ? ", out of time" : "");
    PrintLine("fastest", r.fastest, r.obstacles);
    PrintLine("forgiving", r.forgiving, r.obstacles);
    PrintLine("committed", r.committed, r.obstacles);
    if (r.forgiving) std::printf("%s", r.forgiving->plan.c_str());
    else if (r.fastest) std::printf("%s", r.fastest->plan.c_str());
    if (!o.out.empty() && !WriteLines(o.out, r)) return 1;
    if (!r.fastest) {
        std::fprintf(stderr, "route_finder: no line through %s (the best got past %zu of %zu obstacles)\n",
                     start.Title().c_str(), r.search.obstaclesPassed, r.obstacles.size());
        return 1;
    }
    // The line must hold both ways: played as a plan, and as its recorded replay. Without --check
    // neither changes the exit code.
    if (o.check && (!r.fastest->forgiveness.success || !r.fastest->replays)) {
        std::fprintf(stderr, "route_finder: the line found does not replay to the stage's end\n");
        return 1;
    }
    if (o.check) std::printf("%s: found from nothing, and its replay reaches the stage's end\n", start.Title().c_str());
    return 0;
}

// The load is the first number of /proc/loadavg, the average over the last minute on Linux; where
// the file cannot be read it stays 0. Report calls this before any search, so that its own workers
// are not counted. The core count may be 0 when the system does not tell it.
std::string Conditions(int workers) {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    char b[160];
    std::snprintf(b, sizeof b, "Searched with %d workers on a machine of %u cores, at a load average of %.1f when the report began.",
                  workers, std::thread::hardware_concurrency(), load);
    return b;
}

// out may be null, as when main runs this as a command of its own. It is filled at the very end,
// so after any failure the caller's result is as it was.
int FullRun(const Options& o, FullRunResult* out) {
    FullRunResult r;
    std::string error;
    FinderOptions options = o.finder;
    // The partial plan has a place to go when --out is given; otherwise the option keeps its
    // default.
    if (!o.out.empty()) options.partialPlan = (fs::path(o.out) / "full_run.partial.plan").string();
    if (!FindFullRun(options, r, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    // Finding nothing is kept apart from an error: the search ran, but there is no run to write.
    if (!r.found) {
        std::fprintf(stderr, "route_finder: no full run found\n");
        return 1;
    }
    std::printf("full run: %.2f s of run time, searched in %.1f s\n", r.runTime, r.searchSeconds);
    if (!o.out.empty() && !(WriteFile(fs::path(o.out) / "full_run.plan", r.plan) &&
                            WriteFile(fs::path(o.out) / "full_run.txt", r.replay)))
        return 1;
    // One file per round, numbered from 0: rounds/round0.plan and on. Without --out the loop does
    // not start.
    for (size_t i = 0; !o.out.empty() && i < r.rounds.size(); ++i)
        if (!WriteFile(fs::path(o.out) / "rounds" / ("round" + std::to_string(i) + ".plan"), r.rounds[i])) return 1;
    // Moves r away, so it has to follow every use of the plan, replay and rounds.
    if (out) *out = std::move(r);
    return 0;
}

// An error or a failed write ends the report at once with 1. A crossing without a line is counted
// in failed instead, and the report goes on to the next, so the exit code still tells of it at the
// end.
int Report(Options& o) {
    RouteReport report;
    report.SetConditions(Conditions(o.finder.search.workers));
    int failed = 0;
    // The same path with another extension: out/report.md gives out/report.json.
    fs::path json = o.file;
    json.replace_extension(".json");
    // Written after each crossing too, so a long report can be read while it goes on.
    const auto write = [&] { return WriteFile(o.file, report.Markdown()) && WriteFile(json, report.Json()); };
    for (const RouteStart& start : o.crossings) {
        // A fresh copy for each crossing, so that one crossing's committed plan is not carried
        // over to the next one that has none.
        FinderOptions options = o.finder;
        const fs::path committed = fs::path(o.plans) / (start.Name() + ".plan");
        if (fs::exists(committed)) options.committedPlan = committed.string();
        CrossingResult r;
        std::string error;
        if (!FindCrossing(start, options, r, error)) {
            std::fprintf(stderr, "route_finder: %s\n", error.c_str());
            return 1;
        }
        // The seconds are cut to five characters, not rounded: 400 frames are 6.666667 and print
        // as 6.666.
        std::printf("%s: searched in %.1f s; fastest %s, forgiving %s\n", start.Title().c_str(), r.search.seconds,
                    r.fastest ? (std::to_string(r.fastest->forgiveness.frames / 60.0).substr(0, 5) + " s").c_str() : "none",
                    r.forgiving ? Rates(r.forgiving->forgiveness).c_str() : "none");
        // Output to a file or pipe is buffered, so without this the progress would show late.
        std::fflush(stdout);
        failed += !r.fastest;
        if (!o.out.empty() && !WriteLines(o.out, r)) return 1;
        // r is moved into the report, so it must already have been printed, counted and written.
        report.Add(std::move(r));
        if (!write()) return 1;
    }
    if (o.fullRun) {
        FullRunResult run;
        // A failed full run does not stop the report: run stays empty, still gets the committed
        // time below, and is added all the same.
        if (FullRun(o, &run) != 0) ++failed;
        // The full run's replay lies beside the plans directory, not in it: tests/replays/plans
        // leads to tests/replays/full_run.txt.
        const fs::path committed = fs::path(o.plans).parent_path() / "full_run.txt";
        run.committedRunTime = CommittedRunTime(committed, o.finder.assets);
        report.SetFullRun(std::move(run));
    }
    if (!write()) return 1;
    std::printf("wrote %s and %s\n", o.file.c_str(), json.string().c_str());
    return failed ? 1 : 0;
}

/// Plays a plan from where it begins and writes its replay as the committed files hold it.
int Record(const Options& o) {
    std::string error;
    const std::optional<Plan> plan = Plan::Load(o.file, error);
    RouteStart start;
    // The plan is tested first, since StartOfPlan needs one. The message follows the same split:
    // Load's own error, or a header that names no start.
    if (!plan || !StartOfPlan(*plan, start)) {
        std::fprintf(stderr, "route_finder: %s\n", plan ? (o.file + ":1: no start in the header").c_str() : error.c_str());
        return 1;
    }
    RouteGame game;
    if (!game.Start(start, o.finder.assets, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    // Plays straight on the game in this process with no pool, so the game can be looked at
    // afterwards for the summary.
    PlanRunner runner(game.session());
    const bool ran = runner.Run(*plan, error);
    // The summary is printed before ran is tested, so a plan that stops half way still shows where
    // the knight stood. Its replay is not written, as the function returns first.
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
    return o.out.empty() || WriteFile(o.out, text) ? 0 : 1;
}

// Measures the plan as it stands in the file, with no search and no tuning. The exit code tells
// whether it reaches the goal as written; low rates under jitter do not change it.
int Measure(const Options& o) {
    std::string error;
    const std::optional<Plan> plan = Plan::Load(o.file, error);
    RouteStart start;
    if (!plan || !StartOfPlan(*plan, start)) {
        std::fprintf(stderr, "route_finder: %s\n", plan ? (o.file + ":1: no start in the header").c_str() : error.c_str());
        return 1;
    }
    RouteGame game;
    if (!game.Start(start, o.finder.assets, error)) {
        std::fprintf(stderr, "route_finder: %s\n", error.c_str());
        return 1;
    }
    LevelProfile profile;
    const float x = game.Observe().x;
    // Reads from one unit behind the knight to one past the goal. A plan from the title is given
    // the 200 units ahead of the knight instead.
    profile.Read(game.session().engine(), x - 1, start.fromTitle ? x + 200 : game.GoalX() + 1);
    std::vector<std::string> obstacles;
    for (const Obstacle& ob : profile.obstacles()) obstacles.push_back(ob.Name());
    // The game must have been started by now and must not be stepped here afterwards: trials are
    // played from the game as it stands, so moving it would move the start of every trial.
    ForkPool pool(o.finder.search.workers);
    LineTrials trials(game, pool);
    LineWriter writer(game);
    LineTuner tuner(game, trials, writer, profile);
    FoundLine line;
    // Press windows are left out for plans from the title. Each window takes at least 17 plays,
    // shifts -8 to 8, for every moment after the first.
    line.forgiveness = tuner.Measure(*plan, o.finder.jitters, o.finder.trials, o.finder.seed, !start.fromTitle);
    std::printf("%s (%s): as written %s\n", plan->name.c_str(), start.Title().c_str(),
                line.forgiveness.success ? "reaches the goal" : "MISSES the goal");
    PrintLine("measured", line, obstacles);
    return line.forgiveness.success ? 0 : 1;
}

}  // namespace

// Exits with 2 and the usage text when the options are wrong, otherwise with the command's own
// code, 0 or 1. ParseOptions lets no empty mode through and sets just these five, so what is left
// at the end is "measure".
int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (o.mode == "find") return Find(o);
    if (o.mode == "full-run") return FullRun(o, nullptr);
    if (o.mode == "report") return Report(o);
    if (o.mode == "record") return Record(o);
    return Measure(o);
}
