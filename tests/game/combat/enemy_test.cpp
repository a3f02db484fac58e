// The enemy AI and touch damage: noticing and losing the knight by horizontal ranges, the
// encounter behaviours, backing away in the attack delay, the tell and the attack, stuns that
// freeze the controller, ledges, jumps, and the touch attack.

#include "game/characters/base_enemy_controller.h"
#include "game/combat/combat_world.h"
#include "platform/physics/box_collider.h"

#include <gtest/gtest.h>

#include <string>

namespace hk {
namespace {

using State = BaseEnemyController::EnemyState;
using Behavior = BaseEnemyController::EncounterBehavior;

class Enemies : public test::CombatWorld {
public:
    /// An enemy at `x` with its controller on the same object (entering `state` at creation).
    BaseEnemyController* Controlled(float x, State state = State::Idle, BaseWeapon* weapon = nullptr) {
        enemy = Enemy({x, 0.01f, 0}, weapon);
        GameObject& go = enemy->gameObject();
        go.SetActive(false);
        ai = go.AddComponent<BaseEnemyController>();
        ai->_enemyActor = enemy;
        ai->_state = state;
        go.SetActive(true);
        return ai;
    }
    /// Puts the knight `dx` right of and `dy` above the enemy and holds it there.
    void KnightAt(float dx, float dy = 0) {
        knight->_rigidBody->SetBodyType(BodyType::Kinematic);
        knight->transform().SetPosition(enemy->transform().position() + Vec3(dx, dy, 0));
    }
    BaseEnemyActor* enemy = nullptr;
    BaseEnemyController* ai = nullptr;
};

// Noticing from Idle: within _minDetectionRange (5) horizontally, boundary included, height
// never counting; only an enemy that attacks gives chase.
struct NoticeCase {
    std::string name;
    float dx, dy;
    Behavior behavior;
    bool chases;
};

class Noticing : public Enemies, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Noticing, ByHorizontalRangeAndBehaviour) {
    const NoticeCase& c = GetParam();
    Controlled(20)->_behavior = c.behavior;
    KnightAt(c.dx, c.dy);
    Frames(2);
    // Noticed straight above, within attack range too, it has gone on to announce an attack.
    EXPECT_EQ(ai->_state == State::Chase || ai->_state == State::Attack, c.chases) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Noticing,
    ::testing::Values(NoticeCase{"at_4_9", 4.9f, 0, Behavior::Attack, true},
                      NoticeCase{"at_5_1", 5.1f, 0, Behavior::Attack, false},
                      NoticeCase{"at_5_exactly_on_the_left", -5.0f, 0, Behavior::Attack, true},
                      NoticeCase{"straight_above", 0, 6, Behavior::Attack, true},
                      NoticeCase{"ignore", 2, 0, Behavior::Ignore, false},
                      NoticeCase{"flee", 2, 0, Behavior::Flee, false}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

TEST_F(Enemies, AChaseEndsOnlyBeyondTheMaximumDetectionRange) {
    Controlled(20, State::Chase);
    ai->_attackDelayTimer = 100;  // no attack in the way
    KnightAt(9.9f);
    Frames(3);
    EXPECT_EQ(ai->_state, State::Chase);
    KnightAt(10.1f);
    Frames(1);
    EXPECT_EQ(ai->_state, State::Idle);
}

TEST_F(Enemies, AnEnemyThatIgnoresTheKnightIdlesAndWandersAtHalfSpeed) {
    Controlled(20)->_behavior = Behavior::Ignore;
    KnightAt(1);
    bool wandered = false;
    for (int i = 0; i < FramesIn(6); ++i) {
        Frames(1);
        ASSERT_TRUE(ai->_state == State::Idle || ai->_state == State::Wander);
        if (ai->_state == State::Wander) {
            wandered = true;
            EXPECT_FLOAT_EQ(enemy->_maxSpeedMultiplier, 0.5f);
            EXPECT_NE(enemy->_moveDir, 0);
        }
    }
    EXPECT_TRUE(wandered);
}

TEST_F(Enemies, TooCloseInTheAttackDelayItBacksAwayAtHalfSpeedFacingTheKnightThenComesBack) {
    Controlled(20, State::Chase);
    ai->_attackDelayTimer = 3;
    KnightAt(1.5f);
    Frames(1);
    EXPECT_EQ(enemy->_moveDir, -1) << "away from the knight on its right";
    EXPECT_EQ(enemy->_facingDir, 1) << "still facing it";
    EXPECT_FLOAT_EQ(enemy->_maxSpeedMultiplier, 0.5f);
    EXPECT_GE(ai->_timer, 0.25f - 1.0f / 60 - 1e-4f);
    EXPECT_LE(ai->_timer, 0.5f);
    KnightAt(2.5f);  // out of the close range: it comes back once the back-away time is over
    Frames(FramesIn(0.55));
    EXPECT_EQ(enemy->_moveDir, 1);
    EXPECT_FLOAT_EQ(enemy->_maxSpeedMultiplier, 1);
}

TEST_F(Enemies, TheTellCreepsAtATenthAndTheAttackComesWhenItRunsOutWhereverTheKnightIs) {
    BaseWeapon* weapon = Weapon("claws");
    GameObject* glow = engine.CreateObject("glow", &weapon->transform());
    weapon->_signalParticles = glow->AddComponent<ParticleEmitter>();
    glow->SetActive(false);
    Controlled(20, State::Chase, weapon);
    weapon->_animTime = 0;
    KnightAt(2.5f);
    Frames(1);
    ASSERT_EQ(ai->_state, State::Attack) << "in attack range with no delay";
    EXPECT_FLOAT_EQ(enemy->_maxSpeedMultiplier, 0.1f);
    EXPECT_TRUE(glow->activeSelf()) << "the attack is announced";
    Frames(1);
    EXPECT_EQ(enemy->_moveDir, 1) << "creeping towards the knight";
    int frames = 1;
    for (; frames < FramesIn(0.5); ++frames) Frames(1);
    KnightAt(-30);  // gone far off: the attack comes all the same
    for (; ai->_state == State::Attack && frames < FramesIn(2); ++frames) {
        EXPECT_FALSE(weapon->_queued);
        Frames(1);
    }
    EXPECT_NEAR(frames, FramesIn(ai->_attackTellTime), 1) << "the attack when the tell runs out";
    Frames(1);
    EXPECT_FALSE(glow->activeSelf()) << "and the announcement ends with it";
    EXPECT_EQ(ai->_state, State::Chase);
    EXPECT_TRUE(weapon->_queued || weapon->_cooldownTimer > 0) << "the weapon was queued";
    EXPECT_GT(enemy->_stunTimer, 0) << "stunned by its own attack";
    EXPECT_GE(ai->_attackDelayTimer, 2);
    EXPECT_LE(ai->_attackDelayTimer, 4);
}

TEST_F(Enemies, AStunnedEnemyKeepsItsStateAndTimers) {
    Controlled(20, State::Chase);
    ai->_attackDelayTimer = 1;
    KnightAt(8);
    enemy->Stun(0.5f);
    const float delay = ai->_attackDelayTimer;
    KnightAt(-1);  // close: unstunned it would back away
    Frames(FramesIn(0.4));
    EXPECT_EQ(ai->_state, State::Chase);
    EXPECT_FLOAT_EQ(ai->_attackDelayTimer, delay);
    EXPECT_FLOAT_EQ(ai->_timer, 0);
}

TEST_F(Enemies, AWanderingEnemyTurnsAtALedgeUnlessItWalksOffThem) {
    // A ledge: a block under the enemy ending 0.6 to its right, with a drop beyond.
    for (bool avoid : {true, false}) {
        GameObject* block = engine.CreateObject("block");
        block->transform().SetPosition({40, 0.5f, 0});
        block->AddComponent<BoxCollider>()->SetSize({4, 1});
        Controlled(41.2f, State::Wander)->_avoidLedges = avoid;
        ai->_minWanderTime = ai->_maxWanderTime = 100;
        enemy->transform().SetPosition({41.2f, 1.01f, 0});
        enemy->Move(1);
        ai->_behavior = Behavior::Ignore;
        Frames(FramesIn(1.5));
        if (avoid) {
            EXPECT_EQ(enemy->_moveDir, -1) << "turned back at the edge";
            EXPECT_GT(enemy->transform().position().y, 0.9f) << "still up";
        } else {
            EXPECT_LT(enemy->transform().position().y, 0.5f) << "walked off";
        }
        GameObject::Destroy(block);
        GameObject::Destroy(&enemy->gameObject());
        Frames(1);
    }
}

TEST_F(Enemies, ItJumpsAnObstacleAheadAndTowardsAKnightAboveOutOfSight) {
    Controlled(20, State::Wander);
    ai->_behavior = Behavior::Ignore;
    GameObject* wall = engine.CreateObject("wall");
    wall->transform().SetPosition({21.0f, 1, 0});
    wall->AddComponent<BoxCollider>()->SetSize({0.5f, 2});
    Frames(2);
    enemy->Face(1);
    ai->DetectJump(1, nullptr);
    EXPECT_TRUE(enemy->_jumpQueued) << "a wall ahead";
    enemy->_jumpQueued = false;
    ai->DetectJump(-1, nullptr);
    EXPECT_FALSE(enemy->_jumpQueued) << "nothing behind";
    // The knight on a shelf above, the shelf's underside between them.
    GameObject* shelf = engine.CreateObject("shelf");
    shelf->transform().SetPosition({18, 2.0f, 0});
    shelf->AddComponent<BoxCollider>()->SetSize({3, 0.3f});
    KnightAt(-2, 2.2f);
    Frames(1);
    ASSERT_FALSE(ai->CanSeePlayer());
    ai->DetectJump(-1, knight);
    EXPECT_TRUE(enemy->_jumpQueued);
    ai->_allowJumping = false;
    enemy->_jumpQueued = false;
    ai->DetectJump(1, knight);
    EXPECT_FALSE(enemy->_jumpQueued) << "not an enemy that may not jump";
}

struct DroppingEnemy : BaseEnemyActor {
    int drops = 0;
    void DropDown() override { ++drops; }
};

TEST_F(Enemies, ItDropsTowardsAKnightBelowOutOfSight) {
    // On a shelf, the knight on the floor beneath it, the shelf between them.
    GameObject* shelf = engine.CreateObject("shelf");
    shelf->transform().SetPosition({30, 2.0f, 0});
    shelf->AddComponent<BoxCollider>()->SetSize({6, 0.4f});
    auto* dropper = Actor<DroppingEnemy>("dropper", {30, 2.21f, 0}, kEnemy);
    dropper->gameObject().SetActive(false);
    ai = dropper->gameObject().AddComponent<BaseEnemyController>();
    ai->_enemyActor = dropper;
    dropper->gameObject().SetActive(true);
    enemy = dropper;
    Frames(5);
    ASSERT_TRUE(dropper->_isGrounded());
    KnightAt(1.5f, -2.2f);
    Frames(1);
    ASSERT_FALSE(ai->CanSeePlayer());
    ai->DetectJump(1, knight);
    EXPECT_EQ(dropper->drops, 1);
    EXPECT_FALSE(dropper->_jumpQueued);
}

TEST_F(Enemies, TouchDamageHurtsTheKnightOnceUntilItsInvulnerabilityEnds) {
    Controlled(1.2f);
    enemy->_hasTouchDamage = true;
    enemy->_baseAtk = 2;
    knight->_invulTime = 0.5f;
    ai->_behavior = Behavior::Ignore;
    enemy->_invulTimer = 1;  // just hit: it hurts no one
    enemy->Move(-1);
    knight->_rigidBody->SetBodyType(BodyType::Kinematic);
    Frames(FramesIn(0.5));
    EXPECT_EQ(knight->_hp, 10) << "an enemy that was just hit hurts no one";
    for (int i = 0; i < FramesIn(1.0) && knight->_hp == 10; ++i) Frames(1);
    EXPECT_EQ(knight->_hp, 8) << "its base attack";
    Frames(FramesIn(0.3));
    EXPECT_EQ(knight->_hp, 8) << "the knight's invulnerability holds off the contact steps after";
}

}  // namespace
}  // namespace hk
