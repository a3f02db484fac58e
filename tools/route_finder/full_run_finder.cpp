/*
 * Plays one live game from the title to the end of the run, searching each round from the state
 * the last one left. Before any of it is played, a child is forked that keeps the game at its
 * first frame and waits on a pipe. Each part joins the plan's text only after it has played, so
 * the text tells what the live game went through. The child then plays the whole text, and its run
 * time must match the live one for the run to count. Timing a replay already made is separate and
 * needs only a fresh game.
 */
#include "tools/route_finder/full_run_finder.h"

#include "game/flow/dragon.h"
#include "game/flow/stage_manager.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "tools/plans/plan_runner.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/level_profile.h"
#include "tools/route_finder/route_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace hk {

namespace {

constexpr int kRounds = 5;
// Played only on a fresh run; a resumed plan already begins with these lines.
constexpr const char* kTitle = "wait 1.2\ndown Space\nwait 0.05\nup Space\n";

/// A message of its length's line and then that many bytes (the pipe's other end may stay open
/// in the search's own children, so its end is no signal).
std::string ReadMessage(int fd) {
    std::string out, length;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') length += c;
    // No length at all, as when the pipe ends at once, reads as an empty message.
    const size_t n = length.empty() ? 0 : std::stoul(length);
    char b[65536];
    while (out.size() < n) {
        // Asks for no more than is left of the message, since waiting for further bytes could
        // block while another process holds the write end.
        const ssize_t got = read(fd, b, std::min(sizeof b, n - out.size()));
        if (got <= 0) break;
        out.append(b, static_cast<size_t>(got));
    }
    return out;
}

}  // namespace

// Returns false only when the game does not start or the pipe cannot be made. Later failures still
// return true, with result.plan holding the parts that played.
bool FindFullRun(const FinderOptions& o, FullRunResult& result, std::string& error) {
    const auto began = std::chrono::steady_clock::now();
    RouteGame game;
    if (!game.Start({true, 0, 0}, o.assets, error)) return false;

    // A copy of the game at its first frame waits for the whole plan, to record it from there.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    ForkPool keeper(1);
    std::string recorded;
    // Must come before anything is played: the fork fixes the child's copy of the game here, and
    // the references the job captures mean that copy. An empty string returned by the job still
    // arrives as ok, so an empty recorded is what marks a failed recording.
    keeper.Submit(
        [&] {
            close(pipeFds[1]);
            const std::string text = ReadMessage(pipeFds[0]);
            std::string why;
            const std::optional<Plan> plan = Plan::Parse(text, "full_run.plan", why);
            if (!plan) return std::string();
            PlanRunner runner(game.session());
            if (!runner.Run(*plan, why)) return std::string();
            // The run time on the first line, the recording after it; they are split at the first
            // newline below.
            return std::to_string(game.RunTime()) + "\n" + runner.FinishRecording(*plan);
        },
        [&](std::string out, bool ok) {
            if (ok) recorded = std::move(out);
        });
    close(pipeFds[0]);

    // As tools/levels/compose_full_run.py writes it from the rounds, so the rounds can be committed.
    std::string text =
        "# full run, within 180 s\n# Written by tools/levels/compose_full_run.py from plans/rounds/; edit those, not this.\n";
    PlanRunner runner(game.session());
    const auto play = [&](const std::string& part) {
        const std::optional<Plan> plan = Plan::Parse("# part\n" + part, "full_run.plan", error);
        if (!plan || !runner.Run(*plan, error)) return false;
        // Reached only when the part ran to its end; a part that fails is left out of the text.
        text += part;
        return true;
    };
    bool found = true;
    int firstRound = 0;
    if (!o.resumePlan.empty()) {
        // The rounds found before, played again; the search goes on with the next.
        std::ifstream in(o.resumePlan);
        std::stringstream before;
        before << in.rdbuf();
        const std::string lines = before.str();
        // Skips the comment lines at the head, which text already has, and starts at the first
        // line that begins with "wait", the title's own.
        const size_t body = lines.find("\nwait");
        found = body != std::string::npos && play(lines.substr(body + 1));
        // A saved round ends by waiting for the next stage, so a plan holding rounds 0 and 1
        // leaves stage 2 active and the search goes on with round 2.
        firstRound = StageManager::Instance ? StageManager::Instance->_activeStage : 0;
        if (!found) error = o.resumePlan + ": " + error;
    } else {
        found = play(kTitle);
    }

    for (int round = firstRound; found && round < kRounds; ++round) {
        const bool last = round == kRounds - 1;
        game.SetGoal(last ? RouteGoal::RunEnd : RouteGoal::StageEnd);
        LevelProfile profile;
        const float from = game.Observe().x;
        // Without a dragon to measure to, the profile covers 200 units ahead.
        const float dragon = Dragon::Instance ? Dragon::Instance->transform().position().x : from + 200;
        profile.Read(game.session().engine(), from - 1, dragon + 2);
        RouteSearch search(game, profile, o.search);
        const std::vector<FoundRoute> lines = search.Find();
        result.roundSeconds.push_back(search.stats().seconds);
        std::printf("round %d: %zu lines in %.1f s%s\n", round, lines.size(), search.stats().seconds,
                    lines.empty() ? "" : (", the fastest " + std::to_string(lines.front().frames) + " frames").c_str());
        std::fflush(stdout);
        if (lines.empty()) {
            found = false;
            break;
        }
        const PlanLine& moments = lines.front().moments;
        // The keys still down after the last moment. They stay down until the round completes and
        // are let go after that, so the next round starts with none held.
        const uint8_t held = moments.moments.empty() ? 0 : moments.moments.back().after;
        const std::string moves = moments.Moves() + "until complete max 4\n" + KeyMoves(held, 0);
        std::string part = "mark round " + std::to_string(round) + "\n" + moves;
        // Between rounds on the physics steps' beat, as the composed plan waits.
        part += last ? "mark end\nuntil ended max 10\nwait 1\n"
                     : "until stage " + std::to_string(round + 1) + " max 12\nuntil control max 3\nalign 6\n";
        // Moves the live game on to where the next round's search begins.
        found = play(part);
        result.rounds.push_back("# round " + std::to_string(round) + ": from the start with form " + std::to_string(round) +
                                " into the dragon, the fastest line\n# tools/route_finder --full-run found (the round before as it left the knight).\n" +
                                moves);
        // Rewritten whole after each round, title included, so it can be given back as resumePlan.
        if (!o.partialPlan.empty()) {
            // The rounds so far, for a look at where the search got to.
            std::ofstream(o.partialPlan) << text;
        }
    }
    result.runTime = game.RunTime();
    // The length line first, as ReadMessage expects.
    const std::string message = std::to_string(text.size()) + "\n" + text;
    const bool written = write(pipeFds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    close(pipeFds[1]);
    // Waits for the child to play the plan; its callback fills recorded, so the check below must
    // come after.
    keeper.Finish();
    result.searchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    result.plan = text;
    if (found && written && !recorded.empty()) {
        const size_t nl = recorded.find('\n');
        result.replay = recorded.substr(nl + 1);
        // The recording must end the run as the search did.
        result.found = std::abs(std::stod(recorded.substr(0, nl)) - result.runTime) < 1e-3;
    }
    return true;
}

// Also gives 0 when the replay does not load or the game does not start; the message is dropped.
double CommittedRunTime(const std::filesystem::path& path, const std::string& assets) {
    std::string error;
    std::optional<ReplayFile> replay = ReplayFile::Load(path, error);
    RouteGame game;
    if (!replay || !game.Start({true, 0, 0}, assets, error)) return 0;
    // Read before the replay is moved into the input service.
    const int64_t frames = replay->lastFrame();
    game.session().input().PlayReplay(std::move(*replay));
    // Up to 600 frames past the replay's last one, for an end that comes after the last input.
    for (int64_t f = 0; f < frames + 600; ++f) {
        game.Step();
        if (game.Observe().runEnded) return game.RunTime();
    }
    return 0;
}

}  // namespace hk
