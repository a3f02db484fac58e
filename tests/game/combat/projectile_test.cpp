// Projectiles and launchers: life time and the pool, hits, deflection by a weapon and by the
// knight's blade, aiming, firing without cooldown or cost, scene changes, and the level data
// a launcher refuses.

#include "game/combat/base_projectile.h"
#include "game/combat/base_projectile_launcher.h"
#include "game/combat/combat_world.h"
#include "game/combat/refused_data.h"
#include "game/events/event_manager.h"
#include "game/player/sword_deflector.h"
#include "platform/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace hk {
namespace {

// Fires real shots through a launcher and follows them frame by frame in the entity pool. The
// constructor writes a material and a shot template, gives the template to a launcher and the
// launcher to an enemy at x = 6, then runs one frame, so a test starts with a shooter ready to
// fire at the knight near the origin. Fire queues a request and runs the frame that serves it;
// Fire and Alive both read the pool's list for the shared template, which holds flying shots, dead
// ones kept for reuse and emptied references. The cases of refused level data only load scenes.
class Projectiles : public test::CombatWorld {
protected:
    Projectiles() {
        Write("materials/back.json", R"({"type": "Material", "_name": "back", "_tint": [0.4, 0.8, 1, 1]})");
        // Without gravity a shot keeps a straight line and a steady speed, so the tests can work
        // out where it is after a given time. Its collider is a trigger: it reports touches
        // without being stopped by them.
        shot = Template("shot", R"({"type": "RigidBody", "_gravityScale": 0},
                                   {"type": "CircleCollider", "_radius": 0.15, "_isTrigger": true},
                                   {"type": "SpriteRenderer"},
                                   {"type": "BaseProjectile", "_animTime": 0, "_attackImpulseForce": 0,
                                    "_attackUpImpulseForce": 0, "_canBeDeflected": true,
                                    "_deflectedMaterial": "materials/back.json"})");
        launcher = Weapon<BaseProjectileLauncher>("launcher", {0.2f, 0.2f});
        launcher->_projectilePrefab = shot;
        launcher->_attackImpulseForce = 0;
        launcher->_attackUpImpulseForce = 0;
        launcher->transform().SetLocalPosition({0, 0.6f, 0});
        shooter = Enemy({6, 0.01f, 0}, launcher);
        Frames(1);
    }
    // Gives back the last living shot in the pool's list, which need not be a new one: when the
    // launcher holds the request, an older shot still in flight is returned, and null only when
    // none is alive. A test of a held request has to count with Alive instead.
    BaseProjectile* Fire() {
        launcher->QueueUsage();
        Frames(1);
        BaseProjectile* last = nullptr;
        // An entry is null once a scene change has destroyed its shot, so the reference is tested
        // before _isAlive.
        for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[shot])
            if (e && e->_isAlive()) last = static_cast<BaseProjectile*>(e.get());
        return last;
    }
    int Alive() {
        int n = 0;
        for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[shot]) n += e && e->_isAlive();
        return n;
    }
    TemplateRef shot;
    BaseProjectileLauncher* launcher = nullptr;
    BaseEnemyActor* shooter = nullptr;
};

TEST_F(Projectiles, ALauncherAimsAtItsTargetsCentreOrAlongItsForwardAxis) {
    launcher->_attackTarget = knight;
    BaseProjectile* p = Fire();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->_owner.get(), shooter) << "the launcher's owner's";
    EXPECT_EQ(p->gameObject().layer(), kWeapons) << "on the launcher's layer";
    const Vec2 v = p->_rigidBody->velocity();
    // Worked out after Fire's frame from where the knight and the launcher are now, so it matches
    // the launch only as long as neither has moved noticeably during that frame.
    const Vec2 aim = glm::normalize(knight->_collider->bounds().center - Vec2(launcher->transform().position())) * 10.0f;
    EXPECT_NEAR(v.x, aim.x, 1e-3f) << "at the knight's collider centre, at the fire force";
    EXPECT_NEAR(v.y, aim.y, 1e-3f);

    launcher->_attackTarget.reset();
    // Turned a quarter about the vertical axis, its forward axis points along -x.
    launcher->transform().SetLocalRotation(glm::angleAxis(-glm::half_pi<float>(), Vec3(0, 1, 0)));
    // The quarter turn takes (0, 0, 1) to (-1, 0, 0), which at the fire force of 10 gives a
    // velocity of (-10, 0).
    BaseProjectile* q = Fire();
    ASSERT_TRUE(q && q != p);
    EXPECT_NEAR(q->_rigidBody->velocity().x, -10, 1e-3f);
    EXPECT_NEAR(q->_rigidBody->velocity().y, 0, 1e-3f);
}

TEST_F(Projectiles, AShotThatHitsNothingLivesItsTimeAndIsHandedOutAgain) {
    launcher->_attackTarget = knight;
    // At 10 units a second a shot covers 50 units in its 5 s, from about x = 6 to -44, so it runs
    // out of time before it can reach the knight at -50.
    knight->transform().SetPosition({-50, 0.01f, 0});  // far out of the way
    BaseProjectile* p = Fire();
    ASSERT_TRUE(p);
    // Fire has already used one frame: the first check falls at about 4.92 s and the second at
    // about 5.12 s, one on each side of the 5 s limit.
    Frames(FramesIn(4.9));
    EXPECT_TRUE(p->_isAlive());
    Frames(FramesIn(0.2));
    EXPECT_FALSE(p->_isAlive()) << "gone 5 s after its launch";
    EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_EQ(Fire(), p) << "the next launch reuses it";
    EXPECT_EQ(EntityPool::Count(shot), 1u);
    // The missing 1/60 is the frame that Fire itself runs. A reused shot that kept its old timer
    // would be at or below 0 here.
    EXPECT_NEAR(p->_lifeTimer, 5 - 1.0f / 60, 1e-4f) << "with a full life time";
}

TEST_F(Projectiles, AShotFliesOnThroughAnInvulnerableKnightAndDiesOnADamageableOne) {
    launcher->_attackTarget = knight;
    knight->_invulTimer = 10;
    knight->_rigidBody->SetBodyType(BodyType::Kinematic);  // standing still where it is shot
    BaseProjectile* p = Fire();
    // In 0.8 s the shot flies 8 units, from about x = 6 to -2, past the knight's far side and well
    // within the 10 s of invulnerability.
    Frames(FramesIn(0.8));
    EXPECT_TRUE(p->_isAlive()) << "through the invulnerable knight";
    EXPECT_LT(p->transform().position().x, -1) << "and beyond it";
    EXPECT_EQ(knight->_hp, 10);

    knight->_invulTimer = 0;
    // The body has to be dynamic again before the second shot, because the last check reads the
    // velocity that the knock-back gives it.
    knight->_rigidBody->SetBodyType(BodyType::Dynamic);
    BaseProjectile* q = Fire();
    // Stops on the frame of the hit, so the velocity is read while the push is fresh. The limit of
    // 60 frames is 10 units of flight, enough for the 6 to the knight.
    for (int i = 0; i < 60 && q->_isAlive(); ++i) Frames(1);
    EXPECT_FALSE(q->_isAlive()) << "gone at the hit";
    EXPECT_EQ(knight->_hp, 9);
    EXPECT_LT(knight->_rigidBody->velocity().x, 0) << "pushed away from the shot";
}

TEST_F(Projectiles, AWeaponThatDeflectsSendsTheShotBackAtItsShooterWhichItThenHurts) {
    BaseWeapon* guard = Weapon("guard", {0.6f, 1.4f}, kPlayer);
    guard->SetOwner(knight);
    guard->_canDeflectProjectiles = true;
    guard->_deflectForce = 12;
    // Between the shooter at x = 6 and the knight, whose body reaches to about 0.4, so the shot
    // meets the guard first.
    guard->transform().SetPosition({1, 0.6f, 0});
    launcher->_attackTarget = knight;
    BaseProjectile* p = Fire();
    // The change of owner marks the deflection; stopping on that frame lets the checks below see
    // the shot before it reaches the shooter.
    for (int i = 0; i < 60 && p->_owner.get() != knight; ++i) Frames(1);
    ASSERT_EQ(p->_owner.get(), knight) << "the deflector's now";
    EXPECT_EQ(p->gameObject().layer(), kPlayer) << "on the deflecting weapon's layer";
    const Vec2 v = p->_rigidBody->velocity();
    EXPECT_NEAR(glm::length(v), 12, 1e-3f) << "at the deflect force";
    EXPECT_GT(v.x, 0) << "back towards the shooter";
    ASSERT_TRUE(p->_renderer);
    ASSERT_TRUE(p->_renderer->material());
    EXPECT_EQ(p->_renderer->material()->name, "back") << "wearing its deflected look";
    EXPECT_TRUE(p->CanDamage(nullptr, shooter)) << "the knight's shot may hurt its shooter";
    // At 12 units a second the way back from x = 1 to 6 takes about 25 frames, inside the limit of
    // 60.
    for (int i = 0; i < 60 && p->_isAlive(); ++i) Frames(1);
    EXPECT_EQ(shooter->_hp, 9) << "and does";
    EXPECT_FALSE(p->_isAlive());

    // A shot that may not be deflected flies on.
    guard->_canDeflectProjectiles = true;
    // The first shot is dead and waits in the pool, so this launch hands the same object out
    // again, and the owner check below also shows that a launch sets the owner anew.
    BaseProjectile* q = Fire();
    q->_canBeDeflected = false;
    // Called directly while the shot is still near its shooter, so the refusal comes from Deflect
    // and not from the guard's own flag, which is on.
    q->Deflect(knight, 12, kPlayer);
    EXPECT_EQ(q->_owner.get(), shooter);
    EXPECT_LT(q->_rigidBody->velocity().x, 0);
}

TEST_F(Projectiles, TheBladeSendsBackTheEnemysShotsButNotTheKnightsOwn) {
    GameObject* blade = engine.CreateObject("blade");
    blade->SetLayer(kPlayer);
    blade->transform().SetPosition({1.5f, 0, 0});
    auto* box = blade->AddComponent<BoxCollider>();
    // A shot moves about 0.17 in a frame, more than the blade's width of 0.1. Its own diameter of
    // 0.3 widens the stretch where the two overlap to 0.4, so it cannot step over the blade
    // between two frames.
    box->SetSize({0.1f, 1.2f});
    box->SetOffset({0, 0.6f});
    auto* deflector = blade->AddComponent<SwordDeflector>();
    deflector->_deflectForce = 9;
    launcher->_attackTarget = knight;
    BaseProjectile* p = Fire();
    for (int i = 0; i < 60 && p->_owner.get() != knight; ++i) Frames(1);
    ASSERT_EQ(p->_owner.get(), knight);
    EXPECT_NEAR(p->_rigidBody->velocity().x, 9, 0.5f);
    EXPECT_EQ(p->gameObject().layer(), kPlayer);
    // The shot is flying away and would not enter the blade again by itself, so the entry is made
    // by hand.
    deflector->OnTriggerEnter(*p->_collider);
    EXPECT_GT(p->_rigidBody->velocity().x, 0) << "the knight's own shot is not turned again";
}

TEST_F(Projectiles, ALauncherFiresOnEveryServedRequestWithoutCooldownOrCost) {
    launcher->_attackTarget = knight;
    knight->transform().SetPosition({-50, 0.01f, 0});
    shooter->_mp = 10;
    // With no regeneration, a change in magic could come only from a charge, and the exact
    // comparison below holds.
    shooter->_mpRegenRate = 0;
    launcher->_mpCost = 5;
    Fire();
    Fire();
    EXPECT_EQ(Alive(), 2) << "two requests on two frames, two shots";
    EXPECT_FLOAT_EQ(shooter->_mp, 10) << "no magic charged";
    EXPECT_LE(launcher->_cooldownTimer, 0) << "no cooldown";
    shooter->_mp = 4;
    // With 4 magic against a cost of 5 nothing is launched. Fire returns one of the two older
    // shots here, so its result is ignored and the living ones are counted.
    Fire();
    EXPECT_EQ(Alive(), 2) << "a cost the owner cannot meet still holds the request";
}

TEST_F(Projectiles, ASceneChangeRemovesFlyingAndPooledShots) {
    launcher->_attackTarget = knight;
    knight->transform().SetPosition({-50, 0.01f, 0});
    BaseProjectile* a = Fire();
    // Launched before the first is killed; the other way round the pool would reuse the dead shot
    // and hold only one.
    Fire();
    a->TriggerKill();
    EXPECT_EQ(EntityPool::Count(shot), 2u);
    EventManager::onSceneChanged.Dispatch();
    Frames(1);
    // The entries may stay in the list with empty references, and the loop passes as well if the
    // list itself was emptied.
    for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[shot]) EXPECT_FALSE(e) << "destroyed";
    EXPECT_NE(Fire(), nullptr) << "the next launch makes a new one";
}

// Level data that a launcher, a projectile or a usable refuses, with the file and the place.
using test::BadData;
using test::RefusedData;

TEST_P(RefusedData, NamesTheFileAndThePlace) {
    Write("templates/not_a_shot.json", R"({"objects": [{"id": 1, "components": [{"type": "BaseEntity"}]}]})");
    // The case's component is the only one of the only object, which is why the place in the error
    // is the same for all cases. The extra template matters just to the case that names it.
    const std::string error = CheckError(
        "scenes/bad.json", R"({"objects": [{"id": 1, "components": [)" + GetParam().component + "]}]}");
    EXPECT_NE(error.find("scenes/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("/objects/0/components/0/"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Where the expected text stops at "expected at most", the case checks that there is an upper
// limit but leaves its value open.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedData,
    ::testing::Values(
        BadData{R"({"type": "BaseProjectileLauncher", "_projectilePrefab": "templates/not_a_shot.json"})",
                "expected a template with a BaseProjectile on its root object, got templates/not_a_shot.json"},
        BadData{R"({"type": "BaseProjectile", "_lifeTime": -1})", "_lifeTime: expected at least 0"},
        BadData{R"({"type": "BaseProjectile", "_lifeTime": 1e9})", "_lifeTime: expected at most 3600"},
        BadData{R"({"type": "BaseWeapon", "_cooldownTime": -0.5})", "_cooldownTime: expected at least 0"},
        BadData{R"({"type": "BaseWeapon", "_attackPower": -2})", "_attackPower: expected at least 0"},
        BadData{R"({"type": "BaseUsable", "_queueCancelTime": 1e12})", "_queueCancelTime: expected at most"},
        BadData{R"({"type": "BaseEnemyController", "_attackTellTime": -1})", "_attackTellTime: expected at least 0"},
        BadData{R"({"type": "BaseEnemyController", "_maxDetectionRange": 1e30})", "_maxDetectionRange: expected at most"},
        BadData{R"({"type": "BaseEnemyController", "_state": "Sleep"})", "EnemyState has no member"}),
    test::BadDataName);

// The counterpart of the refused prefab: the same launcher with a template that has a
// BaseProjectile loads with an empty error. It needs this fixture, whose constructor makes the
// shot template.
TEST_F(Projectiles, AProjectileTemplateIsAccepted) {
    EXPECT_EQ(CheckError("scenes/good.json", R"({"objects": [{"id": 1, "components": [
        {"type": "BaseProjectileLauncher", "_projectilePrefab": "templates/shot.json"}]}]})"),
              "");
}

}  // namespace
}  // namespace hk
