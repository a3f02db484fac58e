// Records the replay of a plan: plays it headless on the real level data, as its header asks (a
// practice run put down at a stage's start for a crossing, else the game from its first frame),
// and writes the key events it made; the replay then plays the same frames exactly.
//
//   record_replay PLAN OUT.txt            one plan
//   record_replay --all DIR               every plan in tests/replays/plans, into DIR/<name>.txt
//   record_replay --verify PLAN REPLAY    exits 1 unless REPLAY is what PLAN records
//   options: --trace (the knight's place every 15 frames), --assets DIR
//
// The plan language is described in tools/plans/plan.h, the headers in replay_header.h.

#include "game/flow/achievement_manager.h"
#include "game/flow/run_report.h"
#include "game/flow/stage_manager.h"
#include "game/game_types.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "tools/plans/crossing_start.h"
#include "tools/plans/level_map.h"
#include "tools/plans/plan.h"
#include "tools/plans/plan_runner.h"
#include "tools/plans/replay_header.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hk;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: record_replay PLAN OUT.txt [--trace] [--assets DIR]\n"
    "       record_replay --all DIR [--trace] [--assets DIR]\n"
    "       record_replay --verify PLAN REPLAY [--assets DIR]\n"
    "  Plays PLAN (a .plan file, see tools/plans/plan.h) headless and writes the replay it makes.\n"
    "  --all records every plan in tests/replays/plans into DIR/<name>.txt.\n"
    "  --verify records PLAN in memory and exits 1 unless REPLAY is what it makes.\n"
    "  --trace prints the knight's place every 15 frames; --assets names the asset folder.\n"
    "  Example: record_replay tests/replays/plans/stage0_form0.plan /tmp/stage0_form0.txt\n";

// What one playing of a plan yields. Verify compares only text, the whole replay file; the other
// fields feed the line WriteRecording prints.
struct Recording {
    std::string text;
    int64_t frames = 0;
    Vec3 knight{0, 0, 0};
    double runTime = 0;
};

// A fresh game for each plan: the practice start stage and the unlocks are class-wide.
class FreshGame {
public:
    // Set before Start loads the first scene, so the scene comes up with this reset stage and
    // without the unlocks an earlier plan of an --all run earned.
    explicit FreshGame(int resetStage) {
        StageManager::s_resetStage = resetStage;
        AchievementManager::s_unlockedNames.clear();
    }
    // This body runs before the session member is destroyed, so the statics are cleared while the
    // game still exists.
    ~FreshGame() {
        StageManager::s_resetStage = 0;
        AchievementManager::s_unlockedNames.clear();
    }
    // A copy's destructor would clear the shared statics under a game that is still running.
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

    // The scene is loaded only if the session started, and error comes from whichever of the two
    // calls failed.
    bool Start(const fs::path& assets, std::string& error) {
        AppOptions options;
        options.headless = true;
        options.inMemorySettings = true;
        options.assetsDir = assets.string();
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        return session.Start(options, hooks, error) && session.LoadFirstScene(error);
    }

    AppSession session;
};

// Both WriteRecording and Verify go through here, so a replay is checked against the same steps
// that write one. On failure it returns nothing and error says why.
std::optional<Recording> Record(const fs::path& planPath, const fs::path& assets, bool trace, std::string& error) {
    const std::optional<Plan> plan = Plan::Load(planPath, error);
    if (!plan) return std::nullopt;
    std::istringstream headerLine(plan->header);
    const ReplayHeader header = ReplayHeader::Read(headerLine);
    // A crossing's form doubles as the reset stage: "stage 3 form 1" starts the game with reset
    // stage 1, and StartCrossing then puts the knight down at stage 3. A run from the title uses
    // 0.
    FreshGame game(header.fromTitle ? 0 : header.form);
    if (!game.Start(assets, error)) return std::nullopt;
    // Only a crossing needs the level map; a run from the title goes on from the scene as Start
    // left it.
    if (!header.fromTitle) {
        const std::optional<LevelMap> level = LevelMap::Read(assets / "maps/level.tmj", error);
        if (!level || !StartCrossing(game.session, *level, header.stage, header.form, error)) return std::nullopt;
    }
    // A full run's plan begins at the game's first frame; the knight is there from the start.
    if (!PlayerController::Instance || !PlayerController::Instance->_playerActor) {
        // Stops before the run, since the knight's position is read through these same pointers
        // once the plan has been played.
        error = "no knight in the game";
        return std::nullopt;
    }
    PlanRunner runner(game.session);
    runner.trace = trace;
    if (!runner.Run(*plan, error)) return std::nullopt;
    Recording r;
    // This plays one more frame, so it must come before the frame count, position and run time are
    // read; they then all describe the same last frame.
    r.text = runner.FinishRecording(*plan);
    r.frames = runner.frame();
    r.knight = PlayerController::Instance->_playerActor->transform().position();
    nlohmann::ordered_json report;
    AddRunReport(game.session.engine(), report);
    // Falls back to 0 when the report carries no run time.
    r.runTime = report.value("runTime", 0.0);
    return r;
}

// The output file is opened only after the plan has played to its end, so a plan that fails leaves
// an earlier replay at that path untouched.
bool WriteRecording(const fs::path& planPath, const fs::path& out, const fs::path& assets, bool trace) {
    std::string error;
    const std::optional<Recording> r = Record(planPath, assets, trace, error);
    if (!r) {
        Log::Error("{}", error);
        return false;
    }
    // Binary mode keeps each newline as one byte on every platform, which the byte comparison in
    // Verify relies on.
    std::ofstream file(out, std::ios::binary);
    file << r->text;
    // A failed open or write leaves the stream in a failed state, and flushing brings out errors
    // held back by buffering, so this one test covers all three.
    if (!file.flush()) {
        Log::Error("cannot write {}", out.string());
        return false;
    }
    std::printf("%s: %lld frames, the knight at %.2f, %.2f, run time %.2f\n", out.filename().string().c_str(),
                static_cast<long long>(r->frames), r->knight.x, r->knight.y, r->runTime);
    return true;
}

// The first line where the two differ, for the message.
std::string FirstDifference(const std::string& want, const std::string& got) {
    // Verify passes the committed replay as want and the fresh recording as got, and the message
    // names them in that order.
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        // getline drops the newline, so texts that differ only in a newline at the very end get
        // here without a differing line.
        if (!moreA && !moreB) return "the same lines, other line ends";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(line) + ": the replay has \"" + (moreA ? la : "(its end)") +
                   "\", the plan makes \"" + (moreB ? lb : "(its end)") + "\"";
    }
}

// Writes nothing. A plan that fails to play and a replay that cannot be read also give false, so
// they exit with 1 just as a mismatch does.
bool Verify(const fs::path& planPath, const fs::path& replayPath, const fs::path& assets) {
    std::string error;
    const std::optional<Recording> r = Record(planPath, assets, false, error);
    if (!r) {
        Log::Error("{}", error);
        return false;
    }
    std::ifstream in(replayPath, std::ios::binary);
    if (!in) {
        Log::Error("cannot read {}", replayPath.string());
        return false;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (committed == r->text) return true;
    Log::Error("{} is not what {} records ({}); record it again", replayPath.string(), planPath.string(),
               FirstDifference(committed, r->text));
    return false;
}

}  // namespace

// Exits with 0 on success or help, 1 when playing, writing or checking fails, and 2 for a bad
// command line.
int main(int argc, char** argv) {
    std::vector<std::string_view> positional;
    bool trace = false, all = false, verify = false;
    std::string assetsDir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--trace") trace = true;
        else if (a == "--all") all = true;
        else if (a == "--verify") verify = true;
        else if (a == "--assets" && i + 1 < argc) assetsDir = argv[++i];
        else if (a.starts_with("--")) {
            // A closing --assets with no folder after it ends up here too, because its own branch
            // wants a following argument.
            std::fprintf(stderr, "record_replay: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        } else positional.push_back(a);
    }
    // --all takes just the output folder, while the other two forms take a plan and a replay path.
    if (positional.size() != (all ? 1u : 2u) || (all && verify)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const fs::path assets = FindAssetRoot(assetsDir);
    if (verify) return Verify(positional[0], positional[1], assets) ? 0 : 1;
    if (!all) return WriteRecording(positional[0], positional[1], assets, trace) ? 0 : 1;

    const fs::path plans = HK_PLAN_DIR;
    const fs::path out(positional[0]);
    // With an error code these calls do not throw: a plan folder that cannot be opened gives an
    // empty list, reported below, and an output folder that cannot be made shows up as failed
    // writes.
    std::error_code ec;
    fs::create_directories(out, ec);
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(plans, ec))
        if (entry.path().extension() == ".plan") found.push_back(entry.path());
    if (found.empty()) {
        std::fprintf(stderr, "record_replay: no plans in %s\n", plans.string().c_str());
        return 1;
    }
    // Directory order is unspecified; sorting makes each run record and print in the same order.
    std::sort(found.begin(), found.end());
    // WriteRecording stands left of the && below, so a failed plan does not stop the later ones
    // but still makes the exit code 1.
    bool ok = true;
    for (const fs::path& plan : found)
        ok = WriteRecording(plan, out / (plan.stem().string() + ".txt"), assets, trace) && ok;
    return ok ? 0 : 1;
}
