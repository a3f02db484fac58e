/*
 * Checks how an actor moves, jumps, takes damage, dies and spends magic points, by driving it by
 * hand one step at a time. A test sets up the actor's state, calls its fixed update and reads the
 * velocity before the world step adds gravity, or runs both when the effect of a force matters.
 * Timers that count in the ordinary update are advanced with a chosen frame time, while tweens and
 * timed releases need real engine frames. Tests that loop over cases destroy their actor and flush
 * at the end of each round, so the next one starts without it.
 */
#include "game/entities/base_actor.h"

#include "game/animation/sprite_animator.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/one_way_effector.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

constexpr int kActorLayer = 9;
constexpr float kStep = 0.02f;
// The change in vertical speed that gravity makes in one step, about -0.196. Tests subtract it to
// see what the actor itself added.
constexpr float kGravityStep = -9.81f * kStep;

// Counts finished deaths. The override does not call the base version, so a test sees the
// completion without whatever the base would do.
class ProbeActor : public BaseActor {
public:
    int deathCompletions = 0;
    void OnDeathComplete() override { ++deathCompletions; }
};

// A ground box with its top at y = 0; actors are unit boxes standing on their origin, on a
// layer of their own so their casts do not find themselves.
class Actors : public ::testing::Test {
protected:
    Actors() : engine(Config()) {
        world = engine.AddService(std::make_unique<PhysicsWorld>());
        Layers::SetName(kActorLayer, "Actor");
        GameObject* ground = engine.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1});
    }
    // Layer names are static and outlive the fixture, so they are reset for the tests that follow.
    ~Actors() override { Layers::Reset(); }
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }

    // Builds the actor inactive and switches it on last, so that its init sees the maximum health
    // and the model. The tests rely on health starting at 3.
    ProbeActor* Make(Vec2 at) {
        GameObject* go = engine.CreateObject("actor");
        go->SetActive(false);
        go->SetLayer(kActorLayer);
        go->transform().SetPosition({at.x, at.y, 0});
        auto* body = go->AddComponent<RigidBody>();
        body->SetFreezeRotation(true);
        // The unit box is raised by half its height and spans 0 to 1 above the origin, so the
        // object's y is the height of its feet.
        go->AddComponent<BoxCollider>()->SetOffset({0, 0.5f});
        GameObject* model = engine.CreateObject("model", &go->transform());
        auto* actor = go->AddComponent<ProbeActor>();
        actor->_maxHP = 3;
        actor->_model = model;
        go->SetActive(true);
        return actor;
    }
    RigidBody& Body(BaseActor* a) { return *a->_rigidBody; }
    // One physics step as Main drives it: the actor's step, then the world's.
    void Step(BaseActor* a) {
        // The order matters: forces the actor adds in its step are turned into velocity by the
        // world step after it.
        a->TriggerFixedUpdate();
        world->PhysicsStep(kStep);
    }
    // Writes the frame time into the clock and updates this one actor. No engine frame runs, so
    // tweens do not advance, and dt can be any length a test needs.
    void Frame(BaseActor* a, float dt) {
        engine.clock().deltaTime = dt;
        a->TriggerUpdate();
    }

    Engine engine;
    PhysicsWorld* world = nullptr;
};

TEST_F(Actors, GroundCheckResetsJumpsAndFeedsTheAnimator) {
    ProbeActor* a = Make({0, 0});
    auto* animator = a->gameObject().AddComponent<SpriteAnimator>();
    a->_animator = animator;
    a->_jumpCount = 3;
    a->TriggerFixedUpdate();
    EXPECT_TRUE(a->_isGrounded());
    EXPECT_TRUE(animator->_isGrounded);
    EXPECT_EQ(a->_jumpCount, 0);

    // The actor is moved by hand and the world is not stepped, so its height is exactly 0.45 when
    // the cast is made.
    a->transform().SetPosition({0, 0.45f, 0});
    a->_jumpCount = 1;
    a->TriggerFixedUpdate();
    EXPECT_FALSE(a->_isGrounded()) << "the cast reaches 0.4 below the feet";
    EXPECT_FALSE(animator->_isGrounded);
    EXPECT_EQ(a->_jumpCount, 1) << "only landing resets the count";
}

// Jump files a request and the next fixed update grants or refuses it, so each Jump here is
// followed by one. A granted request clears the queued flag; a refused one stays queued until it
// runs out.
TEST_F(Actors, JumpsOnTheGroundAndInTheAir) {
    struct Case {
        const char* name;
        int maxJumps;
        std::vector<float> forces;
        bool fromGround;  // else it walked off a ledge
        bool airJumpAllowed;
        float airImpulse;
    };
    // The force is picked by the number of the jump. Walking off a ledge uses up the first, so a
    // double jumper gets the second force, 5, while a single jumper with one force still gets 8.
    const Case cases[] = {
        {"single jump, then none in the air", 1, {8}, true, false, 0},
        {"single jump walked off a ledge", 1, {8}, false, true, 8},
        {"double jump", 2, {8, 5}, true, true, 5},
        {"double jump walked off a ledge", 2, {8, 5}, false, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* a = Make({0, c.fromGround ? 0.0f : 5.0f});
        a->_maxNumJumps = c.maxJumps;
        a->_jumpForces = c.forces;
        if (c.fromGround) {
            // Sideways speed 2 becomes 1.5 through the friction of 0.75. The fall of -1 is cleared
            // first, so the jump gives exactly 8 and not 7.
            Body(a).SetVelocity({2, -1});
            a->Jump();
            a->TriggerFixedUpdate();
            EXPECT_FLOAT_EQ(Body(a).velocity().y, c.forces[0]) << "falling speed dropped, then the impulse";
            EXPECT_FLOAT_EQ(Body(a).velocity().x, 2 * 0.75f) << "horizontal kept, less the idle friction";
            EXPECT_EQ(a->_jumpCount, 1);
            world->PhysicsStep(kStep);
            // Right after take-off the ground cast still reaches the floor. At about 0.16 units a
            // step it takes some three steps to rise past 0.4; the limit of ten stops a jump that
            // fails from looping on.
            for (int i = 0; i < 10 && a->_isGrounded(); ++i) Step(a);
            ASSERT_FALSE(a->_isGrounded());
        } else {
            a->TriggerFixedUpdate();
        }

        // Gives both kinds of case the same falling speed, so the expected value is the bare
        // impulse again.
        Body(a).SetVelocity({0, -1});
        a->Jump();
        a->TriggerFixedUpdate();
        EXPECT_EQ(!a->_jumpQueued, c.airJumpAllowed);
        if (c.airJumpAllowed) {
            EXPECT_FLOAT_EQ(Body(a).velocity().y, c.airImpulse);
            EXPECT_EQ(a->_jumpCount, 2) << "a ledge counts as the first jump";
            a->Jump();
            a->TriggerFixedUpdate();
            EXPECT_TRUE(a->_jumpQueued) << "no jump left";
        }
        // Starts at 1 because the fixed update above has already aged the waiting request once.
        // Five steps of 0.02 s make the 0.1 s, and the tolerance of half a step allows no other
        // count.
        int steps = 1;
        while (a->_jumpQueued && steps < 20) {
            a->TriggerFixedUpdate();
            ++steps;
        }
        EXPECT_NEAR(steps * kStep, 0.1f, kStep * 0.5f) << "a refused request waits 0.1 s";
        GameObject::Destroy(&a->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(Actors, AJumpAskedJustBeforeLandingFiresOnLanding) {
    // The feet start at 0.5, just beyond the 0.4 the cast reaches. Falling at 3 units a second and
    // gaining speed, the actor comes within reach after about two steps, before the request runs
    // out at five.
    ProbeActor* a = Make({0, 0.5f});
    // Marks the one jump as used, so the request cannot be granted in the air.
    a->_jumpCount = 1;
    Body(a).SetVelocity({0, -3});
    a->Jump();
    int steps = 0;
    for (; steps < 5; ++steps) {
        a->TriggerFixedUpdate();
        if (!a->_jumpQueued) break;
        world->PhysicsStep(kStep);
    }
    EXPECT_GT(steps, 0) << "refused while airborne";
    EXPECT_TRUE(a->_isGrounded());
    EXPECT_FLOAT_EQ(Body(a).velocity().y, 8);
    // Landing sets the count to 0 and the jump then raises it to 1, both in the same fixed update.
    EXPECT_EQ(a->_jumpCount, 1);
}

TEST_F(Actors, HoldingAddsForceUntilReleasedForGood) {
    ProbeActor* a = Make({0, 5});
    a->Jump();
    a->TriggerFixedUpdate();
    EXPECT_FLOAT_EQ(a->_jumpHoldTimer, 0.5f);
    world->PhysicsStep(kStep);
    // Measures the change over a full step, because the hold force shows in the velocity only
    // after the world step.
    auto stepDeltaVy = [&] {
        const float before = Body(a).velocity().y;
        Step(a);
        return Body(a).velocity().y - before;
    };
    // Jump alone counts as holding, with no call to JumpHold. The force of 1 adds 0.02 to
    // gravity's -0.196, so the speed changes by about -0.176.
    EXPECT_NEAR(stepDeltaVy(), kGravityStep + 1 * kStep, 1e-4);
    EXPECT_NEAR(a->_jumpHoldTimer, 0.48f, 1e-6);
    a->JumpHold(false);
    EXPECT_NEAR(stepDeltaVy(), kGravityStep, 1e-4);
    // Letting go clears the remaining time instead of pausing it, which is why pressing again
    // below has nothing left to use.
    EXPECT_EQ(a->_jumpHoldTimer, 0);
    a->JumpHold(true);
    EXPECT_NEAR(stepDeltaVy(), kGravityStep, 1e-4) << "holding again adds nothing";
}

TEST_F(Actors, IdleFrictionActsOnlyOnTheGroundWithoutInput) {
    struct Case {
        const char* name;
        float y, moveDir, factor;
    };
    const Case cases[] = {{"grounded idle", 0, 0, 0.75f}, {"airborne idle", 5, 0, 1}, {"grounded walking", 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* a = Make({0, c.y});
        a->Move(c.moveDir);
        Body(a).SetVelocity({4, 0});
        for (int i = 0; i < 3; ++i) {
            // Read afresh in every round, so whatever the world step did to the speed does not
            // count. In the first case the factor alone would give 4, 3, 2.25.
            const float before = Body(a).velocity().x;
            a->TriggerFixedUpdate();
            EXPECT_FLOAT_EQ(Body(a).velocity().x, before * c.factor) << "step " << i;
            world->PhysicsStep(kStep);
        }
        GameObject::Destroy(&a->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(Actors, SpeedLimitTakesTheMultiplierAndSparesVerticalSpeed) {
    struct Case {
        float gravityScale, multiplier;
        Vec2 velocity, expected;
    };
    // The base limit is 10, so a multiplier of 0.1 allows 1. Without gravity the length counts:
    // (3, 4) has length 5 against a limit of 2 and scales to (1.2, 1.6), of which x is stored and
    // y stays 4.
    const Case cases[] = {
        {1, 0.1f, {5, 7}, {1, 7}},
        {1, 0.1f, {-5, -20}, {-1, -20}},
        {1, 0.1f, {0.5f, 0}, {0.5f, 0}},
        {1, 1, {12, 30}, {10, 30}},
        {0, 0.2f, {3, 4}, {1.2f, 4}},  // the whole vector is limited, only x is written
    };
    for (const Case& c : cases) {
        // Placed in the air so that idle friction does not change the speeds as well.
        ProbeActor* a = Make({0, 5});
        Body(a).SetGravityScale(c.gravityScale);
        a->_maxSpeedMultiplier = c.multiplier;
        Body(a).SetVelocity(c.velocity);
        a->TriggerFixedUpdate();
        EXPECT_NEAR(Body(a).velocity().x, c.expected.x, 1e-5) << c.velocity.x << "," << c.velocity.y;
        EXPECT_FLOAT_EQ(Body(a).velocity().y, c.expected.y);
        GameObject::Destroy(&a->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(Actors, GlideRaisesAFallToTheGlideSpeed) {
    struct Case {
        const char* name;
        bool canGlide, held;
        float gravityScale, y, vy, expected;
    };
    // The first row meets every condition and each row after it breaks one, leaving the speed as
    // it was. Gliding sets the vertical speed to 0.25, a slight rise, rather than just slowing the
    // fall.
    const Case cases[] = {
        {"gliding", true, true, 1, 5, -3, 0.25f},
        {"not allowed", false, true, 1, 5, -3, -3},
        {"not held", true, false, 1, 5, -3, -3},
        {"no gravity", true, true, 0, 5, -3, -3},
        {"rising", true, true, 1, 5, 2, 2},
        {"grounded", true, true, 1, 0, -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* a = Make({0, c.y});
        a->_canGlide = c.canGlide;
        // Holding is enough for a glide; no jump has to come first.
        a->JumpHold(c.held);
        Body(a).SetGravityScale(c.gravityScale);
        Body(a).SetVelocity({0, c.vy});
        a->TriggerFixedUpdate();
        EXPECT_FLOAT_EQ(Body(a).velocity().y, c.expected);
        GameObject::Destroy(&a->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(Actors, WalkingPushesAlongTheActorsRightAndFacesTheWay) {
    ProbeActor* a = Make({0, 5});
    auto* sprite = a->gameObject().AddComponent<SpriteRenderer>();
    a->_sprite = sprite;
    a->Move(0.5f);
    Step(a);
    // The walking force is 10 times the input: 5 over 0.02 s gives 0.1. The actor is in the air,
    // so the floor takes nothing away.
    EXPECT_NEAR(Body(a).velocity().x, 10 * 0.5f * kStep, 1e-5);
    // The facing keeps the input's value as given, not just its sign.
    EXPECT_EQ(a->_facingDir, 0.5f);
    a->Move(-1);
    // The sprite is flipped in the late update, so the facing changes at once but the picture does
    // not until this call.
    a->TriggerLateUpdate();
    EXPECT_EQ(a->_facingDir, -1);
    EXPECT_TRUE(sprite->flipX());
    a->Move(0);
    EXPECT_EQ(a->_facingDir, -1) << "stopping keeps the facing";
    // With this off, moving right changes neither the stored facing nor the sprite, which both
    // still point left.
    a->_faceMoveDir = false;
    a->Move(1);
    a->TriggerLateUpdate();
    EXPECT_EQ(a->_facingDir, -1);
    EXPECT_TRUE(sprite->flipX());
}

TEST_F(Actors, StunFreezesDrivingButNotTheGroundCheck) {
    ProbeActor* a = Make({0, 0});
    a->Stun(0.1f);
    a->Stun(0.15f);
    EXPECT_FLOAT_EQ(a->_stunTimer, 0.25f) << "stuns add up";
    a->Move(1);
    a->Jump();
    // Twice the limit of 10, so the speed would drop in this step if the actor were not stunned.
    Body(a).SetVelocity({20, 0});
    a->TriggerFixedUpdate();
    EXPECT_TRUE(a->_isGrounded());
    EXPECT_FLOAT_EQ(Body(a).velocity().x, 20) << "neither limited nor slowed";
    // With the step above this makes 0.22 s, more than twice the 0.1 s after which a request
    // normally runs out.
    for (int i = 0; i < 10; ++i) a->TriggerFixedUpdate();
    EXPECT_TRUE(a->_jumpQueued) << "the request does not age";

    // Leaves 0.05 s of the 0.25 s stun; the next frame of 0.1 s ends it.
    Frame(a, 0.2f);
    EXPECT_TRUE(a->_isStunned());
    Frame(a, 0.1f);
    EXPECT_FALSE(a->_isStunned());
    a->TriggerFixedUpdate();
    EXPECT_FALSE(a->_jumpQueued);
    // The kept request is granted and the limit applies again. The move input is still 1, so idle
    // friction does not cut the 10 to 7.5.
    EXPECT_FLOAT_EQ(Body(a).velocity().x, 10);
}

TEST_F(Actors, DamageStopsStunsAndShieldsTheActor) {
    ProbeActor* a = Make({0, 5});
    Body(a).SetVelocity({5, 5});
    a->TakeDamage(1, nullptr, false);
    EXPECT_EQ(a->_hp, 2);
    EXPECT_EQ(Body(a).velocity(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(a->_stunTimer, 0.25f);
    EXPECT_FLOAT_EQ(a->_invulTimer, 0.25f);
    EXPECT_FALSE(a->CanTakeDamage());
    EXPECT_TRUE(Tweens().IsTweening(*a->_model)) << "the model is punched";

    a->TakeDamage(1, nullptr, false);
    EXPECT_EQ(a->_hp, 1) << "TakeDamage does not ask about invulnerability";
    // No time has passed, so the second stun adds to the first: 0.25 and 0.25.
    EXPECT_FLOAT_EQ(a->_stunTimer, 0.5f);
    Frame(a, 0.25f);
    // One frame of 0.25 s is enough after two hits: the time without damage starts over with a
    // hit, while stuns add up. Half of the stun is still left here.
    EXPECT_TRUE(a->CanTakeDamage());

    a->TakeDamage(1, nullptr, false);
    EXPECT_FALSE(a->_isAlive());
    EXPECT_FLOAT_EQ(a->_invulTimer, 0) << "a lethal hit has no hit reaction";
    // The timer is at 0, so it is being dead that refuses the damage now.
    EXPECT_FALSE(a->CanTakeDamage());
}

TEST_F(Actors, KillThenReviveKeepsTheShrinkAndTheKinematicBody) {
    ProbeActor* a = Make({0, 0});
    a->TriggerFixedUpdate();
    ASSERT_TRUE(a->_isGrounded());
    a->Kill();
    EXPECT_FALSE(a->_isAlive());
    EXPECT_EQ(Body(a).bodyType(), BodyType::Kinematic);
    // 40 frames are about 0.67 s, enough for the death shrink to end and report its completion
    // once.
    engine.RunFrames(40);
    EXPECT_EQ(a->deathCompletions, 1);
    EXPECT_NEAR(a->transform().localScale().x, 0.01f, 1e-4);

    a->gameObject().SetActive(false);
    // Reviving restores the health, the alive state and the object's active flag. The checks after
    // it pin down that scale and body type stay as death left them.
    a->Revive();
    EXPECT_TRUE(a->_isAlive());
    EXPECT_EQ(a->_hp, 3);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_NEAR(a->transform().localScale().x, 0.01f, 1e-4);
    EXPECT_EQ(Body(a).bodyType(), BodyType::Kinematic);

    // Well above the floor, so a ground check that ran here would report false. The flag still
    // holds the true it had before the death.
    a->transform().SetPosition({0, 5, 0});
    a->Move(1);
    Body(a).SetVelocity({0, 0});
    a->TriggerFixedUpdate();
    world->PhysicsStep(kStep);
    EXPECT_TRUE(a->_isGrounded()) << "no ground check on a kinematic body";
    EXPECT_EQ(Body(a).velocity(), Vec2(0, 0)) << "and no walking";
}

TEST_F(Actors, DropDownPassesThroughOneWayPlatformsForOneSecond) {
    for (bool oneWay : {true, false}) {
        SCOPED_TRACE(oneWay ? "one-way" : "solid");
        GameObject* platform = engine.CreateObject("platform");
        // The platform spans 1 to 2 in height, so an actor placed at 2 stands on it. The floor is
        // two units below, out of the cast's reach, so it cannot count as ground after the drop.
        platform->transform().SetPosition({0, 1.5f, 0});
        auto* tile = platform->AddComponent<BoxCollider>();
        tile->SetSize({4, 1});
        platform->AddComponent<OneWayEffector>()->SetUseOneWay(oneWay);
        ProbeActor* a = Make({0, 2});
        a->TriggerFixedUpdate();
        ASSERT_TRUE(a->_isGrounded());

        a->DropDown();
        // For a one-way platform three things change at once: the pair stops colliding, the tile
        // is remembered and the actor is no longer grounded. A solid platform leaves all three as
        // they were.
        EXPECT_EQ(world->IsIgnoringCollision(*a->_collider, *tile), oneWay);
        EXPECT_EQ(a->_fallThroughTiles.contains(tile), oneWay);
        EXPECT_EQ(a->_isGrounded(), !oneWay);
        a->TriggerFixedUpdate();
        EXPECT_EQ(a->_isGrounded(), !oneWay) << "a dropped platform is no ground";

        // Checked at 0.5 s, when the platform must still be ignored, and again at 1.1 s, just
        // after the one second is over.
        engine.RunFrames(30);
        EXPECT_EQ(world->IsIgnoringCollision(*a->_collider, *tile), oneWay);
        engine.RunFrames(36);
        EXPECT_FALSE(world->IsIgnoringCollision(*a->_collider, *tile));
        EXPECT_TRUE(a->_fallThroughTiles.empty());
        GameObject::Destroy(&a->gameObject());
        GameObject::Destroy(platform);
        engine.FlushDestroyed();
    }
}

TEST_F(Actors, MagicPointsRegenerateAfterThePause) {
    ProbeActor* a = Make({0, 5});
    EXPECT_FLOAT_EQ(a->_mp, 100) << "filled at creation";
    a->ConsumeMp(30);
    EXPECT_FLOAT_EQ(a->_mp, 70);
    // Spending starts a pause of 1 s. The second frame brings the total to 1.2 s and ends it, but
    // the 0.2 s left over is not credited.
    Frame(a, 0.6f);
    Frame(a, 0.6f);
    EXPECT_FLOAT_EQ(a->_mp, 70) << "the frame that ends the pause does not regenerate";
    Frame(a, 0.1f);
    // 5 points in 0.1 s, a rate of 50 a second.
    EXPECT_FLOAT_EQ(a->_mp, 75);
    a->AddMp(100);
    EXPECT_FLOAT_EQ(a->_mp, 100);

    a->ConsumeMp(0);
    EXPECT_FLOAT_EQ(a->_mpRegenDelayTimer, 1) << "even nothing restarts the pause";
    // More than the actor has: the points stop at 0 instead of going negative.
    a->ConsumeMp(250);
    EXPECT_FLOAT_EQ(a->_mp, 0);
    EXPECT_TRUE(a->HasEnoughMP(0));
    EXPECT_FALSE(a->HasEnoughMP(1));

    a->_mpRegenRate = 0;
    // Removes the pause as a reason, so a rate of 0 is what keeps the points from rising.
    a->_mpRegenDelayTimer = 0;
    Frame(a, 0.5f);
    EXPECT_FLOAT_EQ(a->_mp, 0) << "a rate of 0 disables it";
}

TEST_F(Actors, StatIncreasesRefill) {
    ProbeActor* a = Make({0, 5});
    a->TakeDamage(2, nullptr, false);
    a->ConsumeMp(60);
    a->AddMaxHp(2);
    EXPECT_EQ(a->_maxHP, 5);
    // Health was down to 1 of 3. Raising the maximum by 2 fills it to 5, where adding the 2 alone
    // would give 3. Magic works the same way, from 40 to 120.
    EXPECT_EQ(a->_hp, 5);
    a->AddMaxMp(20);
    EXPECT_FLOAT_EQ(a->_maxMp, 120);
    EXPECT_FLOAT_EQ(a->_mp, 120);
    a->AddBaseAtk(3);
    // A negative amount is subtracted, so attack goes from 0 to 3 to 2.
    a->AddBaseAtk(-1);
    EXPECT_EQ(a->_baseAtk, 2);
}

}  // namespace
}  // namespace hk
