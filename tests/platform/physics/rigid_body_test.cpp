/*
 * Checks how a rigid body responds to its type, to forces and mass settings, and to code that
 * writes its transform. The tests build a small scene with the fixture's helpers, change
 * something, step the world and read the result back; the expected numbers rest on steps of 0.02
 * s. Velocity and impulse calls show at once, while forces and changes to the transform or scale
 * take effect with the next step, which is why a Steps call stands between such a change and its
 * check.
 */
#include "physics_fixture.h"

#include "platform/log/log.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/edge_collider.h"
#include "platform/physics/polygon_collider.h"

namespace hk::test {
namespace {

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, FallsAndComesToRestOnTheGround) {
    Ground(0);
    RigidBody* ball = Ball({0, 5});
    // Half a second of free fall covers about 1.2 units, enough to pass the 1 unit checked.
    Steps(25);
    EXPECT_LT(Pos(*ball).y, 5.0f - 1.0f) << "gravity pulls it down";
    Steps(200);
    EXPECT_NEAR(Pos(*ball).y, 0.5f, 0.02f);
    EXPECT_NEAR(ball->velocity().y, 0.0f, 0.05f);
    EXPECT_EQ(ball->transform().position().z, 0.0f);
}

TEST_F(RigidBodyTest, KinematicKeepsItsVelocityAndIgnoresGravityAndForces) {
    RigidBody* rb = Crate({0, 10});
    rb->SetVelocity({2, 3});
    // The velocity is set while the body is still dynamic, so it also has to survive the change of
    // type.
    rb->SetBodyType(BodyType::Kinematic);
    EXPECT_EQ(rb->velocity(), Vec2(2, 3));
    rb->AddForce({0, 1000});
    rb->AddImpulse({0, 1000});
    Steps(50);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, 3.0f, 1e-5f);
    // 50 steps are one second, so a speed of 3 takes it from 10 to 13.
    EXPECT_NEAR(Pos(*rb).y, 10.0f + 3.0f * 50 * 0.02f, 1e-3f);
}

TEST_F(RigidBodyTest, StaticFreezesAndDynamicResumes) {
    RigidBody* rb = Crate({0, 10});
    Steps(10);
    rb->SetBodyType(BodyType::Static);
    const Vec2 frozen = Pos(*rb);
    Steps(20);
    // Compared exactly: a static body must not drift at all.
    EXPECT_EQ(Pos(*rb), frozen);
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
    rb->SetBodyType(BodyType::Dynamic);
    Steps(10);
    EXPECT_LT(Pos(*rb).y, frozen.y);
}

TEST_F(RigidBodyTest, ImpulseChangesVelocityAtOnceWhileForceActsOverOneStep) {
    world->SetGravity({0, 0});
    RigidBody* a = Crate({0, 0});
    RigidBody* b = Crate({5, 0});
    a->SetMass(2);
    b->SetMass(2);
    a->AddImpulse({4, 0});
    EXPECT_NEAR(a->velocity().x, 2.0f, 1e-5f) << "impulse / mass, before any step";
    b->AddForce({4, 0});
    EXPECT_EQ(b->velocity().x, 0.0f);
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 4.0f / 2 * 0.02f, 1e-5f) << "force / mass * step";
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 0.04f, 1e-5f) << "the force lasted one step only";
    EXPECT_NEAR(a->velocity().x, 2.0f, 1e-5f);
}

TEST_F(RigidBodyTest, AFreshBodyTakesAnImpulseAtOnceWithItsCollidersMass) {
    world->SetGravity({0, 0});
    RigidBody* a = Crate({0, 0});  // its shape is not built before the next step
    a->AddImpulse({4, 0});
    ASSERT_GT(a->mass(), 0);
    // Velocity times mass gives back the impulse whatever mass the collider yields, so the test
    // does not depend on the crate's size.
    EXPECT_NEAR(a->velocity().x * a->mass(), 4.0f, 1e-4f) << "a spawned drop's push is not lost";
}

TEST_F(RigidBodyTest, CodeMovingTheTransformTeleportsAndKeepsVelocity) {
    world->SetGravity({0, 0});
    RigidBody* rb = Crate({0, 0});
    rb->SetVelocity({1, 0});
    Steps(5);
    rb->transform().SetPosition({20, 7, 3});
    Steps(1);
    // The teleport is applied before the step, which then adds 1 x 0.02 to the new x of 20.
    EXPECT_NEAR(Pos(*rb).x, 20.02f, 1e-4f);
    EXPECT_NEAR(Pos(*rb).y, 7.0f, 1e-4f);
    EXPECT_EQ(rb->transform().position().z, 3.0f) << "depth is the game's own";
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidBodyTest, AMoveWhileInactiveTeleportsOnReactivation) {
    Ground(0);
    RigidBody* rb = Crate({0, 0.5f});
    Steps(5);
    // The move happens while the body is out of the simulation, so it must be picked up on return
    // rather than overwritten by the old pose at (0, 0.5).
    rb->gameObject().SetActive(false);
    rb->transform().SetPosition({8, 4, 0});
    Steps(2);
    rb->gameObject().SetActive(true);
    Steps(1);
    EXPECT_NEAR(Pos(*rb).x, 8.0f, 1e-4f);
    // One step of gravity costs only about 0.004, so the body must still be near 4.
    EXPECT_GT(Pos(*rb).y, 3.9f);
}

TEST_F(RigidBodyTest, ChildBodyMovesWithItsParentsTeleport) {
    world->SetGravity({0, 0});
    RigidBody* parent = Crate({0, 0}, {1, 1}, "actor");
    GameObject* swordGo = Make("sword", {0, 2}, &parent->transform());
    auto* sword = swordGo->AddComponent<RigidBody>();
    swordGo->AddComponent<BoxCollider>()->SetSize({0.2f, 2});
    Steps(2);
    parent->transform().SetPosition({10, 5, 0});
    Steps(1);
    EXPECT_NEAR(sword->position().x, 10.0f, 1e-4f);
    // The child stood 2 above its parent, so the parent's move to y 5 puts it at 7.
    EXPECT_NEAR(sword->position().y, 7.0f, 1e-4f);
    EXPECT_NEAR(sword->transform().position().y, 7.0f, 1e-4f);
}

TEST_F(RigidBodyTest, WritingRotationTurnsTheBody) {
    world->SetGravity({0, 0});
    RigidBody* rb = Crate({0, 0});
    rb->transform().SetRotation(QuatFromEuler({0, 0, 90}));
    Steps(1);
    EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
    // Without drag, 90 degrees a second for 50 steps adds 90 to the 90 already there.
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(90);
    Steps(50);
    EXPECT_NEAR(rb->transform().localEulerAngles().z, 180.0f, 0.5f) << "the transform follows the turn";
}

// The sword grows by scaling its model, either the body's own object or a child of it.
TEST_F(RigidBodyTest, ExplicitMassAndCentreSurviveAScaleRebuild) {
    world->SetGravity({0, 0});
    for (bool onChild : {false, true}) {
        GameObject* go = Make("sword", {0, 0});
        auto* rb = go->AddComponent<RigidBody>();
        GameObject* model = onChild ? Make("model", {0, 0}, &go->transform()) : go;
        auto* box = model->AddComponent<BoxCollider>();
        box->SetSize({0.2f, 2});
        Steps(1);
        EXPECT_NEAR(rb->mass(), 0.4f, 1e-4f) << "density 1 until set";
        rb->SetMass(1.25f);
        rb->SetCenterOfMass({0, 0.8f});
        model->transform().SetLocalScale({1, 3, 1});
        // The collider is rebuilt at 0.2 x 6, an area of 1.2. The explicit 1.25 must hold until
        // ResetMassFromColliders goes back to density 1, which gives 1.2.
        Steps(1);
        EXPECT_NEAR(box->bounds().size().y, 6.0f, 1e-4f) << "rebuilt; on child " << onChild;
        EXPECT_NEAR(rb->mass(), 1.25f, 1e-5f);
        EXPECT_NEAR(rb->centerOfMass().y, 0.8f, 1e-5f);
        rb->ResetMassFromColliders();
        EXPECT_NEAR(rb->mass(), 1.2f, 1e-4f);
        GameObject::Destroy(go);
        // Lets the destruction go through before the next round builds at the same place.
        Steps(1);
    }
}

// A plank on a pivot tips towards the side its centre of mass was moved to.
TEST_F(RigidBodyTest, MovingTheCentreOfMassShiftsTheBalance) {
    for (float side : {-1.0f, 1.0f}) {
        GameObject* pivot = Make("pivot", {0, 0});
        // With no rigid body of its own the pivot stays fixed; its top at 0.1 just meets the
        // underside of the plank.
        pivot->AddComponent<CircleCollider>()->SetRadius(0.1f);
        RigidBody* plank = Crate({0, 0.2f}, {4, 0.2f}, "plank");
        plank->SetCenterOfMass({side * 1.5f, 0});
        Steps(30);
        // Positive rotation is anticlockwise. A centre moved to the right (side 1) tips the plank
        // clockwise, so multiplying by -side makes the expected turn positive in both rounds.
        EXPECT_GT(plank->rotation() * -side, 2.0f) << "side " << side;
        GameObject::Destroy(&pivot->transform().gameObject());
        GameObject::Destroy(&plank->gameObject());
        Steps(1);
    }
}

TEST_F(RigidBodyTest, FrozenRotationKeepsAPushedCapsuleUpright) {
    Ground(0);
    GameObject* go = Make("actor", {0, 0.55f});
    auto* rb = go->AddComponent<RigidBody>();
    go->AddComponent<CapsuleCollider>()->SetSize({0.5f, 1.1f});
    rb->SetFreezeRotation(true);
    for (int i = 0; i < 50; ++i) {
        // Pushing 0.5 above the centre would tip a free capsule over, so only the frozen rotation
        // keeps the angle at exactly 0.
        rb->AddForceAtPosition({20, 0}, Pos(*rb) + Vec2(0, 0.5f));
        Steps(1);
    }
    EXPECT_EQ(rb->rotation(), 0.0f);
    EXPECT_GT(Pos(*rb).x, 1.0f);
}

TEST_F(RigidBodyTest, AColliderAddedBeforeItsBodyJoinsIt) {
    Ground(0);
    GameObject* go = Make("late", {0, 3});
    // At this moment the collider has no body to belong to; adding one afterwards must attach it
    // instead of leaving it fixed in the air.
    auto* box = go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<RigidBody>();
    Steps(100);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_NEAR(Pos(*rb).y, 0.5f, 0.02f);
    EXPECT_NEAR(box->bounds().center.y, 0.5f, 0.02f);
}

// Dying actors and collected items shrink to 0.01; every shape must survive that and come back.
TEST_F(RigidBodyTest, ShrinkingEveryKindOfColliderToAlmostNothingIsSafe) {
    Ground(0);
    GameObject* go = Make("shrinking", {0, 2});
    auto* rb = go->AddComponent<RigidBody>();
    go->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f});
    go->AddComponent<CircleCollider>()->SetRadius(0.1f);
    go->AddComponent<CapsuleCollider>();
    go->AddComponent<PolygonCollider>();
    go->AddComponent<EdgeCollider>();
    // An explicit mass has to stay the same even at scale 0, where the shapes have no area to
    // derive one from.
    rb->SetMass(2);
    // Full size comes last, so the final check runs on shapes restored after the collapse to 0.
    for (float scale : {0.01f, 0.0f, 1.0f}) {
        go->transform().SetLocalScale({scale, scale, scale});
        Steps(5);
        EXPECT_EQ(rb->mass(), 2.0f) << "scale " << scale;
    }
    Steps(100);
    EXPECT_GT(Pos(*rb).y, 0.2f) << "whole again, it rests on the ground";
}

TEST_F(RigidBodyTest, WithoutAWorldComponentsStayInertAndWarnOnce) {
    // This engine is separate from the fixture's and gets no PhysicsWorld service.
    Engine bare(Config());
    ScopedLogCapture log;
    GameObject* go = bare.CreateObject("loner");
    auto* rb = go->AddComponent<RigidBody>();
    go->AddComponent<BoxCollider>();
    rb->SetVelocity({1, 2});
    rb->AddForce({5, 5});
    bare.RunFrames(3);
    // Neither gravity nor the force acts, so the velocity reads back just as it was set.
    EXPECT_EQ(rb->velocity(), Vec2(1, 2));
    EXPECT_EQ(rb->box2dBody(), nullptr);
    // The object has two physics components, so the limit allows one warning for each.
    EXPECT_LE(log.Count(LogLevel::Warning, "no physics world"), 2);
}

}  // namespace
}  // namespace hk::test
