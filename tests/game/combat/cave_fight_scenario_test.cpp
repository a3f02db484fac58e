// The trial cave's fights played through the real level data: the beetle on its floor notices,
// chases, announces and strikes the knight until it falls, and the knight comes back at the
// brazier it lit last; the toad's glob, sent back by the blade, hits the toad; the warden's
// shield turns a sent-back glob round again.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/combat/base_projectile.h"
#include "game/combat/base_projectile_launcher.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/game_hud.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_service.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "support/cave_game.h"

#include <cmath>
#include <functional>
#include <string>

namespace hk {
namespace {

using State = BaseEnemyController::EnemyState;
// The HUD's hit-point row in the 1920 x 1080 frame (see the trial cave's pick-up test).
constexpr float kPx = 1080.0f / 700.0f;
const Rect kHpRow{16, (10 + 12) * kPx - 8.5f * kPx, 190, 17 * kPx};
// The cave's first floor, by its way in (flat from x 270 to 284, the way out at 282.5), where the
// fights are staged, and the brazier before the spikes beyond it.
constexpr float kFloorX = 271;
constexpr float kBrazierX = 268.5f;

class CaveFights : public test::CaveGame {
protected:
    BaseProjectile* FlyingShot() {
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* p = dynamic_cast<BaseProjectile*>(e); p && p->_isAlive()) return p;
        return nullptr;
    }
};

TEST_F(CaveFights, TheBeetleHuntsTheKnightDownAndTheKnightComesBackAtTheBrazier) {
    EnterCave();
    BaseEnemyActor* beetle = EnemyNamed("Cave beetle");
    ASSERT_TRUE(beetle);
    BaseEnemyController& ai = AiOf(*beetle);
    // By the brazier before the spikes first: it becomes the last lit.
    pc().TeleportPlayer({kBrazierX, 1.05f, 0});
    Frames(0.5);
    ASSERT_NEAR(pc()._checkPointPos.x, kBrazierX, 0.1f) << "the brazier is lit";
    GameHUD& hud = dynamic_cast<GameHUD&>(*Main::Instance->_gameHUD);
    const SurfacePtr before = Drawn();
    ASSERT_TRUE(before);

    // On the cave's first floor, a few steps from the beetle (its charges push the knight away
    // from the way out), and stand there.
    beetle->transform().SetPosition({kFloorX + 6, 0.05f, 0});
    pc().TeleportPlayer({kFloorX + 3.0f, 0.05f, 0});
    ASSERT_TRUE(Until([&] { return ai._state == State::Chase || ai._state == State::Attack; }, 3.0)) << "noticed";
    ASSERT_TRUE(Until([&] { return ai._state == State::Attack; }, 4.0)) << "tells its attack";
    Shot("cave_beetle_tell");
    const int hp0 = knight()._hp;
    ASSERT_TRUE(Until([&] { return knight()._hp < hp0; }, 3.0)) << "and strikes";
    Shot("cave_beetle_attack");
    EXPECT_TRUE(knight()._isInvul()) << "a moment's invulnerability";
    EXPECT_GT(knight()._invulTimer, 0.5f) << "long enough to be seen flicker";
    const SurfacePtr hurt = Drawn();
    ASSERT_TRUE(hurt);
    EXPECT_GT(test::Differing(*before, *hurt, kHpRow), 20) << "the HUD's hit points fell in the drawn frame";
    TextLabel* hpLabel = hud._hpText->gameObject().GetComponent<TextLabel>();
    EXPECT_EQ(hpLabel->text(), "<color=#E8705E>HP</color> " + std::to_string(knight()._hp) + "/10");

    // It goes on until the knight falls: the death pose, then back at the brazier, whole.
    const float runTime0 = Main::Instance->_playtime;
    ASSERT_TRUE(Until([&] { return !knight()._isAlive(); }, 40.0)) << "the beetle wears the knight down";
    EXPECT_EQ(knight()._hp, 0);
    Frames(0.2);
    EXPECT_EQ(knight()._sprite->spriteAsset().path(), "sprites/knight_death.svg") << "the death pose";
    Shot("cave_knight_death");
    ASSERT_TRUE(Until([&] { return knight()._isAlive(); }, 4.0)) << "comes back";
    EXPECT_NEAR(knightAt().x, pc()._checkPointPos.x, 0.3f);
    EXPECT_NEAR(knightAt().x, kBrazierX, 0.1f) << "at the brazier it lit last";
    EXPECT_EQ(knight()._hp, knight()._maxHP);
    EXPECT_EQ(knight().transform().localScale(), Vec3(1, 1, 1));
    Frames(0.8);
    Shot("cave_knight_return");
    EXPECT_EQ(hpLabel->text(), "<color=#E8705E>HP</color> 10/10");
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Game) << "the run goes on";
    EXPECT_GT(Main::Instance->_playtime, runTime0 + 1);
}

TEST_F(CaveFights, AGlobSentBackByTheBladeHitsTheToadThatSpatIt) {
    EnterCave();
    BaseEnemyActor* toad = EnemyNamed("Spitting toad");
    BaseEnemyActor* warden = EnemyNamed("Stone warden");
    ASSERT_TRUE(toad && warden);
    // The toad on the cave's first floor; the warden stands aside, far behind it.
    AiOf(*warden)._behavior = BaseEnemyController::EncounterBehavior::Ignore;
    warden->transform().SetPosition({kFloorX - 30, 1.05f, 0});
    toad->transform().SetPosition({kFloorX, 0.05f, 0});
    pc().TeleportPlayer({kFloorX + 3.6f, 0.05f, 0});  // the blade stands upright on its hinge
    ASSERT_TRUE(Until([&] { return AiOf(*toad)._state == State::Attack; }, 6.0)) << "the toad announces it";
    Frames(0.4);
    Shot("cave_toad_tell");
    BaseProjectile* shot = nullptr;
    ASSERT_TRUE(Until([&] { return (shot = FlyingShot()) != nullptr; }, 2.0)) << "and spits";
    EXPECT_EQ(shot->_owner.get(), toad);
    Frames(0.1);
    Shot("cave_toad_attack");
    // A player's parry: when the glob is a blade and a half off, the blade swings down at it.
    ASSERT_TRUE(Until([&] { return shot->transform().position().x > knightAt().x - 2.5f; }, 3.0));
    Shot("cave_spit_flying");
    session.input().Inject(InputEvent::KeyDown(KeyCode::LeftArrow));
    const bool sentBack = Until([&] { return shot->_owner.get() == &knight(); }, 1.0);
    session.input().Inject(InputEvent::KeyUp(KeyCode::LeftArrow));
    ASSERT_TRUE(sentBack) << "the blade met the glob; it is at " << shot->transform().position().x;
    Shot("cave_spit_sent_back");
    EXPECT_LT(shot->_rigidBody->velocity().x, 0) << "back towards the toad";
    const int hp0 = toad->_hp;
    ASSERT_TRUE(Until([&] { return toad->_hp < hp0; }, 3.0)) << "and hits it";
    EXPECT_EQ(toad->_hp, hp0 - 1);
    EXPECT_FALSE(shot->_isAlive());
}

TEST_F(CaveFights, TheWardensShieldTurnsBackAGlobTheKnightSentBack) {
    EnterCave();
    BaseEnemyActor* toad = EnemyNamed("Spitting toad");
    BaseEnemyActor* warden = EnemyNamed("Stone warden");
    ASSERT_TRUE(toad && warden);
    // The warden stands between, its shield towards the knight.
    BaseEnemyController& guard = AiOf(*warden);
    guard._behavior = BaseEnemyController::EncounterBehavior::Ignore;
    guard._minIdleTime = guard._maxIdleTime = 100;
    guard.SetState(State::Idle);
    toad->transform().SetPosition({kFloorX, 0.05f, 0});
    warden->transform().SetPosition({kFloorX + 0.6f, 0.05f, 0});
    warden->Face(1);
    pc().TeleportPlayer({kFloorX + 4.6f, 0.05f, 0});
    BaseProjectile* shot = nullptr;
    ASSERT_TRUE(Until([&] { return (shot = FlyingShot()) != nullptr; }, 6.0)) << "the toad spits";
    ASSERT_TRUE(Until([&] { return shot->transform().position().x > knightAt().x - 2.5f; }, 3.0))
        << "through the warden, which its own side's shots pass";
    session.input().Inject(InputEvent::KeyDown(KeyCode::LeftArrow));
    const bool sentBack = Until([&] { return shot->_owner.get() == &knight(); }, 1.0);
    session.input().Inject(InputEvent::KeyUp(KeyCode::LeftArrow));
    ASSERT_TRUE(sentBack);
    ASSERT_TRUE(Until([&] { return shot->_owner.get() != &knight(); }, 2.0)) << "the shield meets it";
    Shot("cave_shield_turns_it");
    EXPECT_EQ(shot->_owner.get(), warden) << "the warden's now";
    EXPECT_GT(shot->_rigidBody->velocity().x, 0) << "back at the knight";
    EXPECT_EQ(toad->_hp, toad->_maxHP) << "the toad is untouched";
}

TEST_F(CaveFights, TheWardenAnnouncesAndShovesWithItsShield) {
    EnterCave();
    BaseEnemyActor* toad = EnemyNamed("Spitting toad");
    BaseEnemyActor* warden = EnemyNamed("Stone warden");
    ASSERT_TRUE(toad && warden);
    AiOf(*toad)._behavior = BaseEnemyController::EncounterBehavior::Ignore;  // no globs in the way
    BaseEnemyActor* beetle = EnemyNamed("Cave beetle");
    ASSERT_TRUE(beetle);
    AiOf(*beetle)._behavior = BaseEnemyController::EncounterBehavior::Ignore;  // nor a charge
    beetle->transform().SetPosition({kFloorX - 30, 1.05f, 0});
    BaseEnemyController& ai = AiOf(*warden);
    warden->transform().SetPosition({kFloorX, 0.05f, 0});
    pc().TeleportPlayer({kFloorX + 3.5f, 0.05f, 0});
    ASSERT_TRUE(Until([&] { return ai._state == State::Attack; }, 5.0)) << "noticed, chased, announced";
    Frames(0.3);
    Shot("cave_warden_tell");
    const int hp0 = knight()._hp;
    ASSERT_TRUE(Until([&] { return knight()._hp < hp0; }, 3.0)) << "the shove";
    EXPECT_EQ(knight()._hp, hp0 - 1);
    EXPECT_GT(knight()._rigidBody->velocity().x, 0) << "pushed away from the shield";
    Shot("cave_warden_attack");
}

}  // namespace
}  // namespace hk
