/*
 * Plays a line many times over and gathers how each play ended. Public methods wrap their plays in
 * jobs for the fork pool; a job plays on _game in its own process and answers with text, which a
 * callback here turns back into values. Those values are complete once _pool.Finish() returns, so
 * each method calls it before reading them. Reacting, OpenLoop and Window go through RunAll, while
 * Nominal and Record submit a single job whose answer holds more than a TrialResult.
 */
#include "tools/route_finder/line_trials.h"

#include "platform/input/input_service.h"
#include "tools/plans/plan_runner.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/route_game.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

namespace hk {

namespace {

// Five seconds, at the 60 frames a second that press windows are reckoned by.
constexpr int64_t kOpenLoopSlack = 300;  // frames more than the line took, for a knight that goes slower

// The field order is shared with Decode, so the two must change together. Nine digits carry a
// float through text unchanged; runTime is a double and is rounded to them.
std::string Encode(const TrialResult& r) {
    char b[160];
    std::snprintf(b, sizeof b, "%d %.9g %.9g %.9g %lld %.9g", r.success, r.furthest, r.endX, r.endY,
                  static_cast<long long>(r.frames), r.runTime);
    return b;
}

// Reads six fields and ignores what follows them, which lets Nominal add one more number to the
// same line.
TrialResult Decode(const std::string& s) {
    TrialResult r;
    std::istringstream in(s);
    int success = 0;
    long long frames = 0;
    in >> success >> r.furthest >> r.endX >> r.endY >> frames >> r.runTime;
    r.success = success != 0;
    r.frames = frames;
    return r;
}

// The look ahead runs aside through the pool, and just its number comes back, as text. When no
// text comes back the runner is given nullopt.
std::optional<int> LookAhead(const std::function<int()>& ahead) {
    const std::optional<std::string> out = ForkPool::RunAside([&] { return std::to_string(ahead()); });
    if (!out) return std::nullopt;
    return std::stoi(*out);
}

// Depends on nothing but the seed and the trial's number, so the order in which jobs run cannot
// change a trial. The arithmetic is unsigned and may wrap; seed 0 gives 1, 7920 and 15839 for the
// first three trials.
uint64_t TrialSeed(uint64_t seed, int trial) { return seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(trial) * 7919 + 1; }

}  // namespace

// Steps _game itself, so it belongs inside a pool job. A plan that stops on an error is not
// reported as such: it shows as a play without success, unless the goal was reached before.
TrialResult LineTrials::Play(const Plan& plan, std::function<int(int)> shift) {
    TrialResult r;
    PlanRunner runner(_game.session());
    runner.shift = std::move(shift);
    runner.lookAhead = LookAhead;
    runner.afterFrame = [&] {
        const KnightState s = _game.Observe();
        r.furthest = std::max(r.furthest, s.x);
        // Latched on the first frame at the goal, so frames and runTime stay those of the arrival
        // while the plan plays on; furthest goes on growing.
        if (!r.success && _game.Reached(s)) {
            r.success = true;
            r.frames = runner.frame();
            r.runTime = _game.RunTime();
        }
    };
    std::string error;
    runner.Run(plan, error);
    const KnightState s = _game.Observe();
    r.endX = s.x, r.endY = s.y;
    if (!r.success) r.frames = runner.frame();
    return r;
}

// The child's answer is laid out by lines: the result with the total frames, the error, the
// moments' frames, the x values, then the recording to the end. The reading half below must take
// them in that order.
NominalPlay LineTrials::Nominal(const Plan& plan) {
    std::string out;
    _pool.Submit(
        [&] {
            NominalPlay n;
            PlanRunner runner(_game.session());
            runner.afterFrame = [&] {
                const KnightState s = _game.Observe();
                n.xs.push_back(s.x);
                n.result.furthest = std::max(n.result.furthest, s.x);
                if (!n.result.success && _game.Reached(s)) {
                    n.result.success = true;
                    n.result.frames = runner.frame();
                    n.result.runTime = _game.RunTime();
                }
            };
            const bool ran = runner.Run(plan, n.error);
            // The error has a line of its own even when empty, and must not contain a newline, or
            // the lines after it would be read as the wrong ones.
            std::string text = Encode(n.result) + " " + std::to_string(runner.frame()) + "\n" + (ran ? "" : n.error) + "\n";
            for (int64_t m : runner.momentFrames()) text += std::to_string(m) + " ";
            text += "\n";
            for (float x : n.xs) {
                char b[24];
                std::snprintf(b, sizeof b, "%.4f ", x);
                text += b;
            }
            text += "\n" + runner.recorded().ToText();
            return text;
        },
        [&](std::string result, bool) { out = std::move(result); });
    _pool.Finish();
    NominalPlay n;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    n.result = Decode(line);
    // The last number is the frames played in all. From "1 52.5 0 0 400 6.5 420" Decode takes 400
    // frames to the goal, and this takes 420.
    n.frames = std::stoll(line.substr(line.rfind(' ') + 1));
    n.success = n.result.success;
    std::getline(in, n.error);
    std::getline(in, line);
    {
        std::istringstream ms(line);
        for (long long m; ms >> m;) n.moments.push_back(m);
    }
    std::getline(in, line);
    {
        std::istringstream xs(line);
        for (float x; xs >> x;) n.xs.push_back(x);
    }
    std::stringstream rest;
    rest << in.rdbuf();
    std::string error;
    if (std::optional<ReplayFile> f = ReplayFile::Parse(rest.str(), "recording", error)) n.recording = std::move(*f);
    return n;
}

// Each callback fills the slot of its own job, so results keep the order of the jobs whichever
// ends first. A job that did not come back well keeps the default result and so counts as a
// failure.
std::vector<TrialResult> LineTrials::RunAll(std::vector<std::function<TrialResult()>> jobs) {
    std::vector<TrialResult> out(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        _pool.Submit([&, i] { return Encode(jobs[i]()); },
                     [&out, i](std::string result, bool ok) {
                         if (ok) out[i] = Decode(result);
                     });
    _pool.Finish();
    return out;
}

std::vector<TrialResult> LineTrials::Reacting(const Plan& plan, int jitter, int trials, uint64_t seed) {
    std::vector<std::function<TrialResult()>> jobs;
    for (int t = 0; t < trials; ++t)
        jobs.push_back([this, &plan, jitter, seed, t] {
            // The generator lives in the job and is drawn from once per call of shift. A jitter of
            // 3 gives seven equally likely moves, -3 to 3.
            std::mt19937_64 rng(TrialSeed(seed, t));
            std::uniform_int_distribution<int> d(-jitter, jitter);
            return Play(plan, [rng, d](int) mutable { return d(rng); });
        });
    return RunAll(std::move(jobs));
}

// Steps _game, so it too belongs inside a job. It stops on the frame the goal is reached, or after
// the slack: a line of 400 frames gets at most 700.
TrialResult LineTrials::PlayRecording(const ReplayFile& recording, int64_t frames) {
    TrialResult r;
    _game.session().input().PlayReplay(recording);
    for (int64_t f = 1; f <= frames + kOpenLoopSlack; ++f) {
        _game.Step();
        const KnightState s = _game.Observe();
        r.furthest = std::max(r.furthest, s.x);
        r.endX = s.x, r.endY = s.y, r.frames = f;
        if (_game.Reached(s)) {
            r.success = true;
            r.runTime = _game.RunTime();
            break;
        }
    }
    return r;
}

std::vector<TrialResult> LineTrials::OpenLoop(const ReplayFile& recording, int64_t frames, int jitter, int trials,
                                              uint64_t seed) {
    std::vector<std::function<TrialResult()>> jobs;
    for (int t = 0; t < trials; ++t)
        jobs.push_back([this, &recording, frames, jitter, seed, t] {
            // The constant keeps these draws apart from those of Reacting under the same seed.
            std::mt19937_64 rng(TrialSeed(seed, t) ^ 0x5bd1e995ULL);
            std::uniform_int_distribution<int> d(-jitter, jitter);
            // Each event moved on its own; a key's own events keep their order.
            struct Moved {
                int64_t frame;
                size_t order;
                InputEvent event;
            };
            std::vector<Moved> moved;
            std::map<KeyCode, int64_t> lastOfKey;
            for (size_t i = 0; i < recording.entries().size(); ++i) {
                const ReplayEntry& e = recording.entries()[i];
                // No event comes before frame 1, nor on or before the last one of its key. A press
                // at 10 drawn +3 and its release at 12 drawn -3 land on 13 and 14, not on 13 and
                // 9.
                int64_t f = std::max<int64_t>(1, e.frame + d(rng));
                if (const auto it = lastOfKey.find(e.event.key); it != lastOfKey.end()) f = std::max(f, it->second + 1);
                lastOfKey[e.event.key] = f;
                moved.push_back({f, i, e.event});
            }
            // Events of different keys may have passed each other. std::sort does not keep equal
            // elements in order, so the recorded order settles those on one frame.
            std::sort(moved.begin(), moved.end(),
                      [](const Moved& a, const Moved& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
            ReplayFile shifted;
            for (const Moved& m : moved) shifted.Add(m.frame, m.event);
            return PlayRecording(shifted, frames);
        });
    return RunAll(std::move(jobs));
}

std::string LineTrials::Record(const Plan& plan) {
    std::string out;
    _pool.Submit(
        [&] {
            PlanRunner runner(_game.session());
            std::string error;
            return runner.Run(plan, error) ? runner.FinishRecording(plan) : std::string();
        },
        [&](std::string result, bool ok) {
            if (ok) out = std::move(result);
        });
    _pool.Finish();
    return out;
}

// Each shift is one play in which the other moments keep their own time. Results gather in ok by
// shift, so widening the search plays just the new shifts.
std::pair<int, int> LineTrials::Window(const Plan& plan, int index, int reach) {
    std::map<int, bool> ok;
    const auto probe = [&](int from, int to) {
        std::vector<int> shifts;
        std::vector<std::function<TrialResult()>> jobs;
        for (int s = from; s <= to; ++s) {
            if (ok.count(s)) continue;
            shifts.push_back(s);
            jobs.push_back([this, &plan, index, s] { return Play(plan, [index, s](int m) { return m == index ? s : 0; }); });
        }
        const std::vector<TrialResult> r = RunAll(std::move(jobs));
        for (size_t i = 0; i < r.size(); ++i) ok[shifts[i]] = r[i].success;
    };
    // Near first; further only while the edge still holds.
    int span = std::min(reach, 8);
    probe(-span, span);
    // Both sides widen while either edge still succeeds, doubling up to reach: with a reach of 30
    // the spans are 8, 16 and 30.
    while (span < reach && (ok[span] || ok[-span])) {
        const int next = std::min(reach, span * 2);
        probe(-next, -span - 1);
        probe(span + 1, next);
        span = next;
    }
    if (!ok[0]) return {1, 0};
    // The window is the unbroken run of successes around 0. If -2 to 3 and also 5 succeed, while 4
    // fails, the answer is {-2, 3}.
    int lo = 0, hi = 0;
    while (lo - 1 >= -span && ok[lo - 1]) --lo;
    while (hi + 1 <= span && ok[hi + 1]) ++hi;
    return {lo, hi};
}

}  // namespace hk
