// Every committed replay (tests/replays/*.txt) played headless through the real level data and
// judged by the run report, as its header asks (tools/plans/replay_header.h):
// - a crossing passes when the knight ends beyond the stage's end, the right edge of stage S in
//   the level map; frame 1 is the first frame after the knight stands at its start;
// - a full run passes when the run ended (the completion sequence started) within its time;
// - a replay "from the title" shows a place is reachable in a real run (achievements are not
//   given in practice runs);
// - "unlocks" asks that the replay unlock those achievements, and "through" that the knight's
//   body pass through that achievement place, meant for the crossing's form;
// - "meets every enemy" asks that every enemy the replay comes upon (in the side cave) noticed
//   the knight and gave chase, and that there were some;
// - "to its reward and back out" asks that the side cave's reward (the ember trail) was earned
//   and that the knight ends back in the open level, on the stage it went in from.
// A failure names the replay, where the knight was at the end and the furthest it came.
// The replays are recorded from their plans by tools/plans/record_replay.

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
#include "tools/plans/replay_header.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace hk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

LevelMap ReadLevelMap() {
    std::string error;
    std::optional<LevelMap> map = LevelMap::Read(fs::path(HK_ASSET_ROOT) / "maps/level.tmj", error);
    EXPECT_TRUE(map) << error;
    return map.value_or(LevelMap{});
}
struct ReplayCase {
    std::string name;  // the file's stem
    fs::path path;
    ReplayHeader header;
};

std::vector<ReplayCase> FindReplays() {
    std::vector<ReplayCase> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(HK_REPLAY_DIR, ec)) {
        if (entry.path().extension() != ".txt") continue;
        out.push_back({entry.path().stem().string(), entry.path(), ReplayHeader::Read(entry.path()).value_or(ReplayHeader{})});
    }
    std::sort(out.begin(), out.end(), [](const ReplayCase& a, const ReplayCase& b) { return a.name < b.name; });
    return out;
}

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.path.filename().string(); }

class Replays : public BootedGame, public ::testing::WithParamInterface<ReplayCase> {
protected:
    void SetUp() override {
        if (!GetParam().header.fromTitle) StageManager::s_resetStage = GetParam().header.form;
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
    const ReplayHeader& h = c.header;
    std::string error;
    std::optional<ReplayFile> replay = ReplayFile::Load(c.path, error);
    ASSERT_TRUE(replay) << error;
    StageExtent stage;
    if (!h.fromTitle) {
        ASSERT_NO_FATAL_FAILURE(StartCrossing(h.stage, h.form, stage));
    }
    std::optional<AchievementPlace> place;
    if (!h.through.empty()) {
        const LevelMap level = ReadLevelMap();
        for (const AchievementPlace& p : level.places)
            if (p.name == h.through) place = p;
        ASSERT_TRUE(place) << c.name << ": no achievement place \"" << h.through << "\" in the map";
        EXPECT_EQ(place->form, h.form) << c.name << ": \"" << h.through << "\" asks for another form";
    }
    Play(std::move(*replay), place ? &*place : nullptr);
    const json r = Report();
    if (place) {
        EXPECT_TRUE(passedThrough) << Where(r) << "; it never passed through \"" << h.through << "\"";
    }
    if (h.fullRun) {
        EXPECT_TRUE(r["runEnded"].get<bool>()) << Where(r);
        EXPECT_LE(r["runTime"].get<double>(), h.limit) << Where(r);
    } else if (!h.fromTitle) {
        EXPECT_GE(r["knight"][0].get<float>(), stage.x1) << Where(r) << "; the stage ends at x " << stage.x1;
    }
    if (h.meetsEnemies) {
        EXPECT_FALSE(seenEnemies.empty()) << Where(r) << "; it met no enemy";
        for (const std::string& name : seenEnemies)
            EXPECT_TRUE(huntedBy.contains(name)) << Where(r) << "; \"" << name << "\" never noticed the knight";
    }
    if (h.rewardAndOut) {
        EXPECT_TRUE(r["bladeTrail"].get<bool>()) << Where(r) << "; the cave's reward was not taken";
        EXPECT_EQ(r["scene"], 1) << Where(r) << "; not back in the open level";
        EXPECT_EQ(r["activeStage"], 0) << Where(r) << "; the stage went in from is kept";
    }
    const std::vector<std::string> unlocked = r["achievements"].get<std::vector<std::string>>();
    for (const std::string& name : h.unlocks)
        EXPECT_TRUE(std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end())
            << Where(r) << "; " << name << " was not unlocked";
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
