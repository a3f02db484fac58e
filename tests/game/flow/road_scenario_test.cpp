// The level's road as the knight meets it, on the real level data: no join between stages, or
// between the last open stage and the dragon's room, stops a knight walking over it whatever its
// blade does; and a knight passing a brazier lights it, even flying high over it.

#include "game/flow/check_point_trigger.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/entities/layer_utils.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/booted_game.h"
#include "tools/plans/crossing_start.h"
#include "tools/plans/level_map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace hk {
namespace {

// A practice run begun at stage `form`: the stages up to it open, the dragon's room beyond.
class Road : public test::BootedGame, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StageManager::s_resetStage = GetParam();
        BootedGame::SetUp();
        std::string error;
        std::optional<LevelMap> map = LevelMap::Read(std::filesystem::path(HK_ASSET_ROOT) / "maps/level.tmj", error);
        ASSERT_TRUE(map) << error;
        level = *map;
        ASSERT_TRUE(StartCrossing(session, level, 0, GetParam(), error)) << error;
        controller = PlayerController::Instance.get();
        knight = controller->_playerActor.get();
    }
    void TearDown() override { StageManager::s_resetStage = 0; }

    /// The knight at `x`, `y` (on the ground) and still, every key up; come to rest there unless
    /// `settle` is false.
    void PutDown(float x, float y = 0.05f, bool settle = true) {
        for (KeyCode k : {KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow})
            session.input().Inject(InputEvent::KeyUp(k));
        controller->TeleportPlayer({x, y, 0});
        knight->_rigidBody->SetVelocity({0, 0});
        if (RigidBody* blade = controller->_sword->gameObject().GetComponent<RigidBody>()) {
            blade->SetVelocity({0, 0});
            blade->SetAngularVelocity(0);
        }
        if (settle) Frames(0.4);
    }
    float X() const { return knight->transform().position().x; }

    /// The ground's height under `x` (seen from `above`), or nothing over a hole.
    std::optional<float> Ground(float x, float above) const {
        const auto hit = PhysicsWorld::Find()->Raycast({x, above}, {0, -1}, 20, LayerUtils::DEFAULT_MASK());
        return hit ? std::optional<float>(hit->point.y) : std::nullopt;
    }
    /// How far the ground runs on level from `join` in `dir`, up to 10.
    float FlatBeyond(float join, int dir) const {
        const std::optional<float> level = Ground(join - 0.3f * static_cast<float>(dir), 1.5f);
        float d = 0.1f;
        while (d < 10) {
            const std::optional<float> here = Ground(join + d * static_cast<float>(dir), *level + 1.5f);
            if (!here || std::abs(*here - *level) > 0.05f) break;
            d += 0.1f;
        }
        return d;
    }

    LevelMap level;
    PlayerController* controller = nullptr;
    PlayerActor* knight = nullptr;
};

TEST_P(Road, NoJoinStopsAWalkingKnight) {
    const int form = GetParam();
    // Every stage edge up to the open one's, which meets the dragon's room.
    for (int s = 0; s <= form; ++s) {
        const float join = level.stages[static_cast<size_t>(s)].x1;
        for (const int dir : {1, -1}) {
            // The blade left lying behind, laid ahead, or hanging as the knight was put down.
            for (const KeyCode blade : {KeyCode::None, KeyCode::LeftArrow, KeyCode::RightArrow}) {
                SCOPED_TRACE(::testing::Message() << "join at x " << join << ", walking " << (dir > 0 ? "right" : "left")
                                                  << ", blade turned with " << KeyCodeName(blade));
                PutDown(join - 2.5f * static_cast<float>(dir));
                if (blade != KeyCode::None) {
                    Hold(blade, 0.3);
                    Frames(0.7);
                }
                // A blade lying ahead meets whatever stands beyond the level ground first: that
                // stops the knight by rights.
                const float tip = controller->_sword->_end->transform().position().x;
                const float reach = std::max(0.5f, (tip - X()) * static_cast<float>(dir));
                const float needed = std::min(1.0f, FlatBeyond(join, dir) - reach - 0.1f);
                if (needed < 0.3f) continue;
                // A long blade pushed along the ground is slow going, but going.
                const KeyCode walk = dir > 0 ? KeyCode::D : KeyCode::A;
                session.input().Inject(InputEvent::KeyDown(walk));
                for (int i = 0; i < FramesIn(6) && (X() - join) * static_cast<float>(dir) <= needed; ++i) engine().RunFrame();
                session.input().Inject(InputEvent::KeyUp(walk));
                EXPECT_GT((X() - join) * static_cast<float>(dir), needed) << "the knight stopped at x " << X();
            }
        }
    }
}

// The blade left behind in the pit the knight has just crossed, leaning on its rim: walking on
// drags it out rather than the blade holding the knight where it stands.
TEST_P(Road, WalkingDragsABladeThatTrailsIntoAPit) {
    if (GetParam() < 1) GTEST_SKIP() << "the pit is on the second stage";
    const float rim = 52;  // the second stage's pit: 50 to 52, one deep
    for (const float at : {53.1f, 53.4f, 53.7f}) {
        SCOPED_TRACE(::testing::Message() << "the knight at x " << at);
        PutDown(at);
        Hold(KeyCode::LeftArrow, 0.3);
        Frames(0.7);
        const Vec3 tip = controller->_sword->_end->transform().position();
        if (tip.x > rim || tip.y > 0) continue;  // the blade did not come to lie in the pit
        Hold(KeyCode::D, 2.5);
        EXPECT_GT(X(), rim + 3) << "the knight stopped at x " << X();
    }
}

TEST_P(Road, AKnightPassingABrazierHighAboveLightsIt) {
    std::vector<CheckPointTrigger*> braziers;
    for (const auto& object : engine().objects())
        if (auto* c = object->GetComponent<CheckPointTrigger>(); c && object->activeInHierarchy()) braziers.push_back(c);
    ASSERT_GE(braziers.size(), static_cast<size_t>(GetParam() + 2)) << "a brazier or more a stage";
    for (CheckPointTrigger* brazier : braziers) {
        const Vec3 post = brazier->transform().position();
        SCOPED_TRACE(::testing::Message() << brazier->gameObject().name() << " at x " << post.x);
        // Well above the post's own height: as a vault carries the knight over it.
        PutDown(post.x - 1.2f, post.y + 5, false);
        knight->_rigidBody->SetVelocity({6, 0});
        Frames(0.4);
        EXPECT_EQ(CheckPointTrigger::s_activeCheckPoint.get(), brazier);
    }
}

INSTANTIATE_TEST_SUITE_P(EachForm, Road, ::testing::Values(0, 1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "form" + std::to_string(info.param); });

}  // namespace
}  // namespace hk
