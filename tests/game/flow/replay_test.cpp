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
constexpr int kSettleFrames = 30;      // the knight put down comes to rest before the replay

struct Stage {
    float x0 = 0, x1 = 0;  // world x of its left and right edges
};

struct AchievementPlace {
    std::string name;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // world rectangle
    int form = -1;                          // the form it asks for
};

// The stages' extents, the spawn and the achievement places, read from the level map the level
// data is made from.
struct LevelMap {
    std::vector<Stage> stages;
    std::vector<AchievementPlace> places;
    float spawnX = 0, spawnY = 0;
};

LevelMap ReadLevelMap() {
    std::ifstream in(fs::path(HK_ASSET_ROOT) / "maps/level.tmj");
    const json map = json::parse(in);
    float originX = 0, topY = 0;
    for (const json& p : map["properties"]) {
        if (p["name"] == "originX") originX = p["value"].get<float>();
        if (p["name"] == "topY") topY = p["value"].get<float>();
    }
    const float px = map["tilewidth"].get<float>();
    LevelMap out;
    for (const json& layer : map["layers"]) {
        if (layer["type"] != "objectgroup") continue;
        for (const json& o : layer["objects"]) {
            const std::string kind = o.value("class", o.value("type", ""));
            const float x = originX + o["x"].get<float>() / px;
            if (kind == "Spawn") {
                out.spawnX = x;
                out.spawnY = topY - o["y"].get<float>() / px;
            }
            if (kind == "AchievementTrigger") {
                AchievementPlace place{o["name"], x, topY - (o["y"].get<float>() + o["height"].get<float>()) / px,
                                       x + o["width"].get<float>() / px, topY - o["y"].get<float>() / px};
                for (const json& p : o["properties"])
                    if (p["name"] == "requiredSwordLength") place.form = p["value"].get<int>();
                out.places.push_back(place);
            }
            if (kind != "Stage") continue;
            int index = -1;
            for (const json& p : o["properties"])
                if (p["name"] == "index") index = p["value"].get<int>();
            if (index < 0) continue;
            if (out.stages.size() <= static_cast<size_t>(index)) out.stages.resize(static_cast<size_t>(index) + 1);
            out.stages[static_cast<size_t>(index)] = {x, x + o["width"].get<float>() / px};
        }
    }
    return out;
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
    void StartCrossing(int index, int form, Stage& stage) {
        const std::string name = GetParam().name;
        const LevelMap level = ReadLevelMap();
        ASSERT_LT(static_cast<size_t>(index), level.stages.size()) << name << ": no such stage";
        ASSERT_LE(index, form) << name << ": a stage is crossed with its own form or a longer one";
        Frames(1.2);  // the title is up after 1 s
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game) << name;
        engine().RunFrames(kSettleFrames);  // the controller's first update grows the sword
        stage = level.stages[static_cast<size_t>(index)];
        const Vec3 start = index == 0 ? Vec3{level.spawnX, level.spawnY + 0.05f, 0} : Vec3{stage.x0 + 1, 0.05f, 0};
        PlayerController::Instance->TeleportPlayer(start);
        engine().RunFrames(kSettleFrames);
        const json before = Report();
        ASSERT_EQ(before["swordForm"].get<int>(), form) << name;
        ASSERT_EQ(before["activeStage"].get<int>(), form) << name;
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
    Stage stage;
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
// <name>.plan) and writes DIR/<name>.txt, which then replays the same frames exactly. A plan is
// the route in moves that wait for the knight:
// - "down D", "up RightArrow", "wait 1.5";
// - "until x 39.6 y 2" (or "until left 200": at or left of x 200), "until blocked", "until grounded",
//   "until behind" (the blade's tip behind its hinge), "until control" (back in the player's
//   hands after the dragon), each with an optional "max S"; "perhaps" instead of "until" goes on when the wait runs out;
// - "mark LABEL" prints the frame, the run time and the knight's state;
// - "align N" waits for a frame number divisible by N;
// - "teleport X Y", for tuning only, puts the knight there.
TEST_P(Replays, RecordFromPlan) {
    const char* out = std::getenv("HK_REPLAY_RECORD");
    const ReplayCase& c = GetParam();
    const fs::path planPath = fs::path(HK_REPLAY_DIR) / "plans" / (c.name + ".plan");
    if (!out || !*out || !fs::exists(planPath)) GTEST_SKIP() << "only with HK_REPLAY_RECORD and a plan";
    Stage stage;
    if (!c.fromTitle) {
        ASSERT_NO_FATAL_FAILURE(StartCrossing(c.stage, c.form, stage));
    }
    // A full run's plan begins at the game's first frame; the knight is there from the start.
    const auto knightNow = [] { return PlayerController::Instance ? PlayerController::Instance->_playerActor.get() : nullptr; };
    ASSERT_TRUE(knightNow());
    ReplayFile recorded;
    int64_t frame = 0;
    const char* trace = std::getenv("HK_REPLAY_TRACE");
    const auto step = [&] {
        engine().RunFrame();
        ++frame;
        if (trace && *trace && frame % 15 == 0 && knightNow()) {
            const Sword& sword = *PlayerController::Instance->_sword;
            const Vec3 at = knightNow()->transform().position(), tip = sword._end->transform().position();
            const Vec2 v = knightNow()->_rigidBody->velocity();
            std::printf("frame %lld: %.2f, %.2f, speed %.2f, %.2f, tip %.2f, %.2f%s\n", static_cast<long long>(frame), at.x,
                        at.y, v.x, v.y, tip.x, tip.y, knightNow()->_isGrounded() ? ", grounded" : "");
        }
    };
    std::ifstream plan(planPath);
    std::string line, header;
    int lineNo = 0;
    while (std::getline(plan, line)) {
        ++lineNo;
        if (lineNo == 1) header = line;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string verb, what;
        if (!(words >> verb)) continue;
        const std::string where = planPath.filename().string() + ":" + std::to_string(lineNo);
        if (verb == "down" || verb == "up") {
            ASSERT_TRUE(words >> what) << where;
            const std::optional<KeyCode> key = KeyCodeFromName(what);
            ASSERT_TRUE(key) << where << ": no key " << what;
            const InputEvent e = verb == "down" ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key);
            session.input().Inject(e);
            recorded.Add(frame + 1, e);
        } else if (verb == "mark") {
            // A milestone for whoever tunes the plan: where and when the knight is.
            std::string label;
            std::getline(words, label);
            const Vec3 at = knightNow()->transform().position();
            const Vec2 v = knightNow()->_rigidBody->velocity();
            const RigidBody* blade = PlayerController::Instance->_sword->gameObject().GetComponent<RigidBody>();
            std::printf("%s:%s at frame %lld, run time %.2f s, the knight at %.2f, %.2f moving %.3f, %.3f; blade at %.1f "
                        "turning %.2f\n",
                        c.name.c_str(), label.c_str(), static_cast<long long>(frame), Report()["runTime"].get<double>(),
                        at.x, at.y, v.x, v.y, blade ? blade->rotation() : 0.0f, blade ? blade->angularVelocity() : 0.0f);
        } else if (verb == "align") {
            // Physics steps fall on frames in a pattern that repeats every few frames: a round
            // begun on the same beat of it plays the same, whatever came before.
            int period = 0;
            ASSERT_TRUE(words >> period && period > 0) << where;
            while (frame % period != 0) step();
        } else if (verb == "teleport") {
            // For tuning a late round without playing the earlier ones; a replay recorded so
            // does not replay (no key moves the knight there), so no committed plan has one.
            float x = 0, y = 0;
            ASSERT_TRUE(words >> x >> y) << where;
            PlayerController::Instance->TeleportPlayer(Vec3{x, y, 0});
            std::printf("%s: teleported at frame %lld; this recording is for tuning only\n", c.name.c_str(),
                        static_cast<long long>(frame));
        } else if (verb == "wait") {
            double seconds = 0;
            ASSERT_TRUE(words >> seconds) << where;
            for (int i = 0; i < FramesIn(seconds); ++i) step();
        } else if (verb == "until" || verb == "perhaps") {
            // "until x 40 y 1.9" waits for both; "blocked" and "grounded" for the walk to stop or the feet to land.
            std::optional<float> x, y, left;
            bool blocked = false, grounded = false, behind = false, complete = false, ended = false, control = false;
            std::optional<int> stageReached;
            double limit = 10;
            while (words >> what) {
                float v = 0;
                if (what == "left") {
                    float v = 0;
                    ASSERT_TRUE(words >> v) << where;
                    left = v;
                } else if (what == "x" || what == "y" || what == "max") {
                    ASSERT_TRUE(words >> v) << where;
                    (what == "x" ? x : what == "y" ? y : x) = what == "max" ? x : std::optional<float>(v);
                    if (what == "max") limit = v;
                } else if (what == "blocked" || what == "grounded" || what == "behind") {
                    (what == "blocked" ? blocked : what == "grounded" ? grounded : behind) = true;
                } else if (what == "complete" || what == "ended" || what == "control") {
                    (what == "complete" ? complete : what == "ended" ? ended : control) = true;
                } else if (what == "stage") {
                    int n = 0;
                    ASSERT_TRUE(words >> n) << where;
                    stageReached = n;
                } else {
                    FAIL() << where << ": unknown condition " << what;
                }
            }
            int still = 0;
            bool reached = false;
            for (int i = 0; i < FramesIn(limit) && !reached; ++i) {
                step();
                PlayerActor* knight = knightNow();
                if (!knight) continue;
                const Vec3 at = knight->transform().position();
                still = std::abs(knight->_rigidBody->velocity().x) < 0.05f ? still + 1 : 0;
                const Sword& sword = *PlayerController::Instance->_sword;
                const StageManager* stages = StageManager::Instance.get();
                reached = (!x || at.x >= *x) && (!y || at.y >= *y) && (!left || at.x <= *left) && (!blocked || still >= 6) &&
                          (!grounded || knight->_isGrounded()) &&
                          (!behind || sword._end->transform().position().x < sword.transform().position().x) &&
                          (!complete || (stages && stages->_stageComplete)) &&
                          (!control || (PlayerController::Instance->_allowControl && knight->_isAlive() &&
                                        !(stages && stages->_stageComplete))) &&
                          (!stageReached || (stages && stages->_activeStage >= *stageReached)) &&
                          (!ended || (Main::Instance && (Main::Instance->_state == Main::GameState::Ending ||
                                                        Main::Instance->_state == Main::GameState::Complete)));
            }
            // "perhaps" waits the same, and goes on when it never came (a way out of a pit, say).
            if (verb == "until") {
                ASSERT_TRUE(reached) << where << ": not reached; the knight is at " << knightNow()->transform().position().x
                                     << ", " << knightNow()->transform().position().y;
            }
        } else {
            FAIL() << where << ": unknown move " << verb;
        }
    }
    step();
    ReplayFile file;
    std::string text = "hingeknight-replay 1\n" + header + "\n# Recorded from plans/" + c.name + ".plan.\n";
    for (const ReplayEntry& e : recorded.entries()) text += ReplayFile::FormatLine(e.frame, e.event) + "\n";
    text += "# the crossing's last frame\n" + std::to_string(frame) + " key-up D\n";
    fs::create_directories(out);
    std::ofstream(fs::path(out) / (c.name + ".txt")) << text;
    std::printf("%s: %lld frames, the knight at %.2f, %.2f, run time %.2f\n", c.name.c_str(),
                static_cast<long long>(frame), knightNow()->transform().position().x,
                knightNow()->transform().position().y, Report()["runTime"].get<double>());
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
