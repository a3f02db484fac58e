// Every committed replay (tests/replays/*.txt) played headless through the real level data and
// judged by the run report:
// - "# crossing: stage S form F" plays a practice run begun at stage F (so the sword has grown F
//   times and the stages up to F are open), with the knight put down at the start of stage S;
//   it passes when the knight ends beyond the stage's end, the right edge of stage S in the
//   level map. Frame 1 is the first frame after the knight stands there.
// - "# full run" plays the game from its first frame, title and all; it passes when the run
//   ended (the completion sequence started) within 3:00 of run time, or within the time the
//   header names ("# full run, within 340 s").
// - "# from the title" plays the game from its first frame like a full run, to show a place
//   is reachable in a real run (achievements are not given in practice runs).
// - "unlocks NAME, NAME..." on the header's line also asks that the replay unlock those
//   achievements.
// - "meets every enemy" on a from-the-title header asks that every enemy the replay comes upon
//   (in the side cave) noticed the knight and gave chase, and that there were some.
// - "through \"NAME\"" on a crossing's header line asks that the knight's body pass through the
//   achievement place of that name in the map, and that the place be meant for the crossing's
//   form (in a practice run the place gives no achievement, so this shows it is reachable).
// A failure names the replay, where the knight was at the end and the furthest it came.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/input/key_code.h"
#include "platform/input/replay_file.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "support/booted_game.h"
#include "tools/plans/crossing_start.h"
#include "tools/plans/level_map.h"
#include "tools/plans/plan.h"
#include "tools/plans/plan_runner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace hk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFullRunLimit = 180;  // seconds: TIME_SUB_3 within reach

LevelMap ReadLevelMap() {
    std::string error;
    std::optional<LevelMap> map = LevelMap::Read(fs::path(HK_ASSET_ROOT) / "maps/level.tmj", error);
    EXPECT_TRUE(map) << error;
    return map.value_or(LevelMap{});
}
struct ReplayCase {
    std::string name;  // the file's stem
    fs::path path;
    bool fullRun = false;
    bool fromTitle = false;  // played from the game's first frame (a full run is too)
    std::vector<std::string> unlocks = {};  // achievements the replay must unlock
    std::string through = "";               // an achievement place a crossing must pass through
    bool meetsEnemies = false;              // every enemy met must have chased the knight
    int stage = 0, form = 0;
    double limit = kFullRunLimit;  // a full run's run time at most, seconds
};

std::vector<ReplayCase> FindReplays() {
    std::vector<ReplayCase> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(HK_REPLAY_DIR, ec)) {
        if (entry.path().extension() != ".txt") continue;
        ReplayCase c{entry.path().stem().string(), entry.path()};
        std::ifstream in(entry.path());
        std::string line;
        static const std::regex crossing(R"(#\s*crossing:\s*stage\s+(\d+)\s+form\s+(\d+))");
        std::smatch m;
        while (std::getline(in, line)) {
            static const std::regex unlocks(R"(#.*\bunlocks\s+([A-Z0-9_]+(?:(?:\s*,\s*|\s+and\s+)[A-Z0-9_]+)*))");
            if (std::regex_search(line, m, unlocks)) {
                static const std::regex name(R"([A-Z][A-Z0-9_]+)");
                const std::string names = m[1];
                for (std::sregex_iterator i(names.begin(), names.end(), name), end; i != end; ++i)
                    c.unlocks.push_back(i->str());
            }
            static const std::regex meets(R"(#.*\bmeets every enemy\b)");
            if (std::regex_search(line, meets)) c.meetsEnemies = true;
            static const std::regex through(R"re(#.*\bthrough\s+"([^"]+)")re");
            if (std::regex_search(line, m, through)) c.through = m[1];
            static const std::regex fromTitle(R"(#\s*from the title)");
            if (std::regex_search(line, fromTitle)) {
                c.fromTitle = true;
                break;
            }
            if (std::regex_search(line, m, crossing)) {
                c.stage = std::stoi(m[1]);
                c.form = std::stoi(m[2]);
                break;
            }
            static const std::regex fullRun(R"(#\s*full run(?:.*within\s+(\d+)\s*s)?)");
            if (std::regex_search(line, m, fullRun)) {
                c.fullRun = c.fromTitle = true;
                if (m[1].matched) c.limit = std::stod(m[1]);
                break;
            }
        }
        out.push_back(std::move(c));
    }
    std::sort(out.begin(), out.end(), [](const ReplayCase& a, const ReplayCase& b) { return a.name < b.name; });
    return out;
}

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.path.filename().string(); }

class Replays : public BootedGame, public ::testing::WithParamInterface<ReplayCase> {
protected:
    void SetUp() override {
        if (!GetParam().fromTitle) StageManager::s_resetStage = GetParam().form;
        AchievementManager::s_unlockedNames.clear();
        BootedGame::SetUp();
    }
    void TearDown() override {
        StageManager::s_resetStage = 0;
        AchievementManager::s_unlockedNames.clear();
    }

    /// Plays the replay to its last frame, keeping the knight's furthest x and whether its body
    /// met `place`.
    void Play(ReplayFile replay, const AchievementPlace* place = nullptr) {
        const int64_t frames = replay.lastFrame();
        session.input().PlayReplay(std::move(replay));
        // HK_REPLAY_TRACE=1 prints the knight's place every half second, for tuning a replay.
        const char* trace = std::getenv("HK_REPLAY_TRACE");
        for (int64_t i = 1; i <= frames; ++i) {
            engine().RunFrame();
            if (!PlayerController::Instance || !PlayerController::Instance->_playerActor) continue;
            const Vec3 at = PlayerController::Instance->_playerActor->transform().position();
            furthest = std::max(furthest, at.x);
            if (place) {
                const Bounds b = PlayerController::Instance->_playerActor->gameObject().GetComponent<BoxCollider>()->bounds();
                passedThrough = passedThrough || (b.max().x > place->x0 && b.min().x < place->x1 &&
                                                  b.max().y > place->y0 && b.min().y < place->y1);
            }
            if (trace && *trace && i % 30 == 0) std::printf("frame %lld: %.2f, %.2f\n", static_cast<long long>(i), at.x, at.y);
            NoteEnemies();
        }
    }
    /// Which enemies are about, and which of them are hunting the knight.
    void NoteEnemies() {
        using State = BaseEnemyController::EnemyState;
        for (BaseEnemyActor* e : BaseEnemyActor::_enemyActors) {
            const std::string& name = e->gameObject().name();
            seenEnemies.insert(name);
            const auto* ai = e->gameObject().GetComponent<BaseEnemyController>();
            if (ai && (ai->_state == State::Chase || ai->_state == State::Attack)) huntedBy.insert(name);
        }
    }
    json Report() {
        nlohmann::ordered_json r;
        AddRunReport(engine(), r);
        return json::parse(r.dump());
    }
    std::string Where(const json& r) const {
        std::ostringstream s;
        s << GetParam().path.filename().string() << ": the knight ended at (" << r["knight"][0].get<float>() << ", "
          << r["knight"][1].get<float>() << "), got as far as x " << furthest << ", stage " << r["activeStage"]
          << ", form " << r["swordForm"] << ", run time " << r["runTime"] << " s";
        return s.str();
    }
    /// Plays the title and a practice run begun at stage `form`, and puts the knight down at
    /// the start of stage `index`.
    void StartCrossing(int index, int form, StageExtent& stage) {
        const LevelMap level = ReadLevelMap();
        std::string error;
        ASSERT_TRUE(hk::StartCrossing(session, level, index, form, error)) << GetParam().name << ": " << error;
        stage = level.stages[static_cast<size_t>(index)];
    }
    float furthest = -1e9f;
    bool passedThrough = false;
    std::set<std::string> seenEnemies, huntedBy;
};

TEST_P(Replays, ReachTheirEnd) {
    const ReplayCase& c = GetParam();
    std::string error;
    std::optional<ReplayFile> replay = ReplayFile::Load(c.path, error);
    ASSERT_TRUE(replay) << error;
    StageExtent stage;
    if (!c.fromTitle) {
        ASSERT_NO_FATAL_FAILURE(StartCrossing(c.stage, c.form, stage));
    }
    std::optional<AchievementPlace> place;
    if (!c.through.empty()) {
        const LevelMap level = ReadLevelMap();
        for (const AchievementPlace& p : level.places)
            if (p.name == c.through) place = p;
        ASSERT_TRUE(place) << c.name << ": no achievement place \"" << c.through << "\" in the map";
        EXPECT_EQ(place->form, c.form) << c.name << ": \"" << c.through << "\" asks for another form";
    }
    Play(std::move(*replay), place ? &*place : nullptr);
    const json r = Report();
    if (place) {
        EXPECT_TRUE(passedThrough) << Where(r) << "; it never passed through \"" << c.through << "\"";
    }
    if (c.fullRun) {
        EXPECT_TRUE(r["runEnded"].get<bool>()) << Where(r);
        EXPECT_LE(r["runTime"].get<double>(), c.limit) << Where(r);
    } else if (!c.fromTitle) {
        EXPECT_GE(r["knight"][0].get<float>(), stage.x1) << Where(r) << "; the stage ends at x " << stage.x1;
    }
    if (c.meetsEnemies) {
        EXPECT_FALSE(seenEnemies.empty()) << Where(r) << "; it met no enemy";
        for (const std::string& name : seenEnemies)
            EXPECT_TRUE(huntedBy.contains(name)) << Where(r) << "; \"" << name << "\" never noticed the knight";
    }
    const std::vector<std::string> unlocked = r["achievements"].get<std::vector<std::string>>();
    for (const std::string& name : c.unlocks)
        EXPECT_TRUE(std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end())
            << Where(r) << "; " << name << " was not unlocked";
}

// Not a check: HK_REPLAY_RECORD=DIR records each replay again from its plan (tests/replays/plans/
// <name>.plan; the plan language is described in tools/plans/plan.h) and writes DIR/<name>.txt,
// which then replays the same frames exactly.
TEST_P(Replays, RecordFromPlan) {
    const char* out = std::getenv("HK_REPLAY_RECORD");
    const ReplayCase& c = GetParam();
    const fs::path planPath = fs::path(HK_REPLAY_DIR) / "plans" / (c.name + ".plan");
    if (!out || !*out || !fs::exists(planPath)) GTEST_SKIP() << "only with HK_REPLAY_RECORD and a plan";
    StageExtent stage;
    if (!c.fromTitle) {
        ASSERT_NO_FATAL_FAILURE(StartCrossing(c.stage, c.form, stage));
    }
    // A full run's plan begins at the game's first frame; the knight is there from the start.
    ASSERT_TRUE(PlayerController::Instance && PlayerController::Instance->_playerActor);
    std::string error;
    const std::optional<Plan> plan = Plan::Load(planPath, error);
    ASSERT_TRUE(plan) << error;
    PlanRunner runner(session);
    const char* trace = std::getenv("HK_REPLAY_TRACE");
    runner.trace = trace && *trace;
    ASSERT_TRUE(runner.Run(*plan, error)) << error;
    const std::string text = runner.FinishRecording(*plan);
    fs::create_directories(out);
    std::ofstream(fs::path(out) / (c.name + ".txt")) << text;
    const Vec3 at = PlayerController::Instance->_playerActor->transform().position();
    std::printf("%s: %lld frames, the knight at %.2f, %.2f, run time %.2f\n", c.name.c_str(),
                static_cast<long long>(runner.frame()), at.x, at.y, Report()["runTime"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(Committed, Replays, ::testing::ValuesIn(FindReplays()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace hk::test
