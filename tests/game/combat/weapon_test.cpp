// Weapons: which touches may damage, one hit per target per attack unless multi-hit, the
// damage with the owner's base attack, knock-back both ways, the hit particles, the use's push,
// the signal, and the ability's camera shake.

#include "game/camera/camera_controller.h"
#include "game/combat/base_ability.h"
#include "game/combat/combat_world.h"
#include "game/combat/weapon_trigger.h"
#include "platform/physics/circle_collider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace hk {
namespace {

// Strikes by handing a collider straight to a weapon's OnTriggerEnter or DealDamage and then reads
// health, velocities and particle counts, so only the swing test depends on real contacts.
// ArmedEnemy has to run before enemyWeapon is used, as the pointer is null until then. Two things
// outlast a hit and can block the next: the target's invulnerability, and the weapon's record of
// whom it has hit, which lasts until its next Use. Tests that strike repeatedly clear the first by
// hand to see the second at work.
class Weapons : public test::CombatWorld {
public:
    /// An enemy 2 to the right of the knight with a sword (the weapon) of its own.
    BaseEnemyActor* ArmedEnemy(float x = 2) {
        // The weapon comes first because the enemy takes it over when it is made and becomes its
        // owner, without which it could hurt no one.
        enemyWeapon = Weapon("enemy sword");
        return Enemy({x, 0.01f, 0}, enemyWeapon);
    }
    BaseWeapon* enemyWeapon = nullptr;
};

// CanDamage's rules, in order; the first that applies decides.
struct RuleCase {
    // Serves both as the failure message and, with its punctuation replaced, as the name of the
    // test.
    std::string name;
    // Runs after the world's first frame and just before the strike. It gets the fixture too, so a
    // case can change the knight or the striking weapon, which the two enemies alone would not
    // reach.
    std::function<void(Weapons&, BaseEnemyActor& enemy, BaseEnemyActor& other)> setUp;
    // Which weapon strikes and what it touches: 'k' the knight's body, 'o' the other enemy's
    // body, 'w' the other enemy's weapon.
    bool knightsWeapon;
    char touched;
    // Whether the knight or the other enemy loses health; the striking enemy's own health is not
    // looked at.
    bool damages;
};

class DamageRules : public Weapons, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(DamageRules, DecideWhetherATouchDamages) {
    const RuleCase& c = GetParam();
    BaseEnemyActor* enemy = ArmedEnemy();
    BaseWeapon* otherWeapon = Weapon("other sword");
    BaseEnemyActor* other = Enemy({-3, 0.01f, 0}, otherWeapon);
    BaseWeapon* knightsWeapon = Weapon("knight's sword", {1, 1}, kPlayer);
    knightsWeapon->SetOwner(knight);
    Frames(1);
    c.setUp(*this, *enemy, *other);
    BaseWeapon* striker = c.knightsWeapon ? knightsWeapon : enemyWeapon;
    Collider& touched = c.touched == 'k' ? BodyOf(*knight) : c.touched == 'o' ? BodyOf(*other) : *otherWeapon->_collider;
    // Read after the set-up, so that health lost there, as by a knight killed beforehand, does not
    // count as damage from the touch.
    const int knightHp = knight->_hp, otherHp = other->_hp;
    // Called directly, so where the actors stand has no influence and the rules alone decide.
    striker->OnTriggerEnter(touched);
    const bool hurt = knight->_hp < knightHp || other->_hp < otherHp;
    EXPECT_EQ(hurt, c.damages) << c.name;
}

// Each blocking case changes one thing against a strike that lands, so a failure points to its
// rule. The last differs from the one before only in the collider: a weapon carried by an enemy is
// not that enemy's body.
INSTANTIATE_TEST_SUITE_P(
    Rules, DamageRules,
    ::testing::Values(
        RuleCase{"an enemy's weapon hits the knight", [](Weapons&, BaseEnemyActor&, BaseEnemyActor&) {}, false, 'k', true},
        RuleCase{"a dead owner's weapon hits no one",
                 [](Weapons&, BaseEnemyActor& e, BaseEnemyActor&) { e.TriggerKill(); }, false, 'k', false},
        RuleCase{"an owner-less weapon hits no one",
                 [](Weapons& w, BaseEnemyActor&, BaseEnemyActor&) { w.enemyWeapon->SetOwner(nullptr); }, false, 'k',
                 false},
        RuleCase{"an invulnerable knight is not hit",
                 [](Weapons& w, BaseEnemyActor&, BaseEnemyActor&) { w.knight->_invulTimer = 0.1f; }, false, 'k', false},
        RuleCase{"a dead knight is not hit",
                 [](Weapons& w, BaseEnemyActor&, BaseEnemyActor&) { w.knight->TriggerKill(); }, false, 'k', false},
        RuleCase{"enemies never hurt one another", [](Weapons&, BaseEnemyActor&, BaseEnemyActor&) {}, false, 'o', false},
        RuleCase{"the knight's weapon hits an enemy", [](Weapons&, BaseEnemyActor&, BaseEnemyActor&) {}, true, 'o', true},
        RuleCase{"touching an enemy's weapon does not hurt that enemy",
                 [](Weapons&, BaseEnemyActor&, BaseEnemyActor&) {}, true, 'w', false}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // There is no index in front, so two rules must differ in more than punctuation, or the
        // test library rejects the repeated name. For example, "an enemy's weapon hits the knight"
        // becomes an_enemy_s_weapon_hits_the_knight.
        std::string s;
        for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

TEST_F(Weapons, AHitDealsPowerPlusBaseAttackWithParticlesAndPushesBothApart) {
    BaseEnemyActor* enemy = ArmedEnemy();
    enemy->_baseAtk = 2;
    // Gravity is off for both, so the vertical speeds below come from the knock-back alone: 5 /
    // mass for the knight, none for the enemy.
    enemy->_rigidBody->SetGravityScale(0);
    knight->_rigidBody->SetGravityScale(0);
    Frames(1);
    // The burst is measured as a difference from this count, so particles already alive would not
    // matter.
    const int enemyBursts = particles->_enemyHitParticles->aliveCount();
    enemyWeapon->OnTriggerEnter(BodyOf(*knight));
    EXPECT_EQ(knight->_hp, 7) << "1 of the weapon and 2 of its owner";
    EXPECT_EQ(particles->_enemyHitParticles->aliveCount(), enemyBursts + 10) << "an enemy's hit, 10 particles";
    EXPECT_EQ(particles->_playerHitParticles->aliveCount(), 0);
    const Vec3 burst = particles->_enemyHitParticles->transform().position();
    EXPECT_NEAR(burst.x, 0.4f, 0.02f) << "at the knight's edge nearest the weapon";
    EXPECT_NEAR(burst.y, enemyWeapon->transform().position().y, 1e-4f);
    // Read without a frame in between, so no physics step has changed the speeds yet. With the
    // weapon on the right, the knight is pushed to -x and the enemy recoils to +x.
    const Vec2 knightV = knight->_rigidBody->velocity(), enemyV = enemy->_rigidBody->velocity();
    const float mass = knight->_rigidBody->mass();
    EXPECT_NEAR(knightV.x, -15 / mass, 1e-3f) << "knocked away from the weapon, its own speed cancelled";
    EXPECT_NEAR(knightV.y, 5 / mass, 1e-3f);
    EXPECT_NEAR(enemyV.x, 5 / enemy->_rigidBody->mass(), 1e-3f) << "the owner recoils away from the target";
    EXPECT_NEAR(enemyV.y, 0, 1e-4f);
    EXPECT_TRUE(knight->_isInvul() && knight->_isStunned());
}

TEST_F(Weapons, AnInvulnerableTargetGetsNothingAndTheAttackerNoRecoil) {
    BaseEnemyActor* enemy = ArmedEnemy();
    Frames(1);
    knight->_invulTimer = 1;
    // Goes past OnTriggerEnter to show that DealDamage itself holds back the effects when the
    // target takes no damage.
    enemyWeapon->DealDamage(knight, BodyOf(*knight));
    EXPECT_EQ(knight->_hp, 10);
    EXPECT_EQ(particles->_enemyHitParticles->aliveCount(), 0);
    EXPECT_EQ(knight->_rigidBody->velocity(), Vec2(0, 0));
    EXPECT_EQ(enemy->_rigidBody->velocity(), Vec2(0, 0));
    // A hit that was refused is not recorded, so the same attack may still land once the
    // invulnerability has ended.
    EXPECT_TRUE(enemyWeapon->_hitsThisAttack.empty());
}

TEST_F(Weapons, OneHitPerTargetPerAttackUnlessMultiHit) {
    // A second collider on the knight: two colliders of one target in one attack.
    GameObject* shoulder = engine.CreateObject("shoulder", &knight->transform());
    // On the knight's own layer and below the knight in the hierarchy, so the weapon takes this
    // collider for the same target.
    shoulder->SetLayer(kPlayer);
    Collider* second = shoulder->AddComponent<CircleCollider>();
    ArmedEnemy();
    Frames(1);
    enemyWeapon->OnTriggerEnter(BodyOf(*knight));
    // Cleared so that only the weapon's record of its hits can stop the second collider. Without
    // this line the check would pass even if nothing were recorded.
    knight->_invulTimer = 0;
    enemyWeapon->OnTriggerEnter(*second);
    EXPECT_EQ(knight->_hp, 9) << "one hit for both colliders";
    // A use begins a new attack and forgets the targets of the last one.
    enemyWeapon->Use();
    knight->_invulTimer = 0;
    enemyWeapon->OnTriggerEnter(*second);
    EXPECT_EQ(knight->_hp, 8) << "a new attack hits again";

    // With multi-hit the record no longer blocks, and the target's invulnerability is the only
    // limit left: of the next two entries one lands, 8 to 7, and after the timer is cleared
    // another does, 7 to 6.
    enemyWeapon->_allowMultiHit = true;
    enemyWeapon->Use();
    knight->_invulTimer = 0;
    enemyWeapon->OnTriggerEnter(BodyOf(*knight));
    enemyWeapon->OnTriggerEnter(*second);
    EXPECT_EQ(knight->_hp, 7) << "multi-hit: the knight's invulnerability still holds the second entry off";
    knight->_invulTimer = 0;
    enemyWeapon->OnTriggerEnter(*second);
    EXPECT_EQ(knight->_hp, 6) << "multi-hit: once the invulnerability is over, the same attack hits again";
}

TEST_F(Weapons, TheKnightsWeaponBurstsThePlayerParticles) {
    BaseEnemyActor* enemy = ArmedEnemy(3);
    BaseWeapon* knightsWeapon = Weapon("knight's sword", {1, 1}, kPlayer);
    knightsWeapon->SetOwner(knight);
    knight->_baseAtk = 4;
    Frames(1);
    // The weapon's 1 and the knight's base attack of 4 take the enemy from 10 to 5. The attacker's
    // side picks the emitter, so the enemy's stays empty.
    knightsWeapon->DealDamage(enemy, BodyOf(*enemy));
    EXPECT_EQ(enemy->_hp, 5);
    EXPECT_EQ(particles->_playerHitParticles->aliveCount(), 10);
    EXPECT_EQ(particles->_enemyHitParticles->aliveCount(), 0);
}

TEST_F(Weapons, AUsePushesTheOwnerAlongTheVisualAndATriggerBelowTheWeaponStrikesForIt) {
    BaseEnemyActor* enemy = ArmedEnemy(5);
    // Keeps the upward part of the push from being eaten by gravity before it is read.
    enemy->_rigidBody->SetGravityScale(0);
    // The striking area is the weapon's visual, turned with the facing, shown only while used.
    GameObject* swing = engine.CreateObject("swing", &enemyWeapon->transform());
    swing->SetLayer(kWeapons);
    auto* area = swing->AddComponent<BoxCollider>();
    area->SetTrigger(true);
    area->SetSize({1, 1});
    // Off to one side, so the turn matters: the area covers 0.5 to 1.5 to the right of its origin,
    // and -1.5 to -0.5 once turned left.
    area->SetOffset({1, 0.6f});
    swing->AddComponent<WeaponTrigger>();
    // Assigned before the first frame, which is what hides the visual until the weapon is used.
    enemyWeapon->_model = swing;
    enemyWeapon->_animTime = 0.3f;
    enemyWeapon->_attackImpulseForce = 4;
    enemyWeapon->_attackUpImpulseForce = 1;
    Frames(1);
    ASSERT_FALSE(swing->activeSelf());
    enemy->_facingDir = -1;
    // The attack takes effect in the frame run next, which is why the visual and the speed are
    // checked only after it.
    enemy->Attack();
    Frames(1);
    ASSERT_TRUE(swing->activeSelf());
    const Vec2 v = enemy->_rigidBody->velocity();
    EXPECT_LT(v.x, 0) << "pushed the way it faces";
    // A physics step lies between the push and this check, so the margin is wider than where a hit
    // is read at once.
    EXPECT_NEAR(v.x, -4 / enemy->_rigidBody->mass(), 0.2f);
    EXPECT_GT(v.y, 0);
    // It lunges left at the knight standing 5 to its left... far; put the knight in the swing.
    PlayerController::Instance->TeleportPlayer(enemy->transform().position() + Vec3(-1.2f, 0, 0));
    // The knight, about 0.4 wide to each side, now covers -1.6 to -0.8 from the enemy and overlaps
    // the turned area. These frames let the contact arise by itself, and the visual's 0.3 s, about
    // 18 frames, is not over yet.
    Frames(3);
    EXPECT_LT(knight->_hp, 10) << "the swing, turned to the left, met the knight";
}

TEST_F(Weapons, TheSignalShowsWhileAnAttackIsAnnouncedAndTheAbilityShakesTheCamera) {
    ArmedEnemy();
    GameObject* glow = engine.CreateObject("glow", &enemyWeapon->transform());
    enemyWeapon->_signalParticles = glow->AddComponent<ParticleEmitter>();
    // Switched off by hand, so that its being active afterwards is the work of Signal.
    glow->SetActive(false);
    enemyWeapon->Signal();
    EXPECT_TRUE(glow->activeSelf());
    enemyWeapon->Use();
    EXPECT_FALSE(glow->activeSelf()) << "the attack ends the announcement";

    // The camera is not passed to the ability, yet the shake has to reach it, so it must exist
    // before the ability is used.
    auto* cam = engine.CreateObject("camera")->AddComponent<CameraController>();
    auto* ability = engine.CreateObject("ability")->AddComponent<BaseAbility>();
    ability->_screenShakeDuration = 0.4f;
    ability->Use();
    EXPECT_FLOAT_EQ(cam->_shakeDuration, 0.4f);
    // Instance is static and shared by the tests of one run, so it is cleared here and the next
    // test does not find this camera.
    CameraController::Instance.reset();
}

}  // namespace
}  // namespace hk
