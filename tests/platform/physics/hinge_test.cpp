/*
 * Drives hinge joints through a stepped physics world and checks motor, limits, connection and
 * contact behaviour from the angles and positions that result. Lever() gives the simple cases one
 * arm pinned to the world at its end; the sword cases build two bodies and join them with
 * SetConnectedBody. A test sets up its scene first, then lets Steps advance time at 0.02 s a step,
 * then reads the joint or the transforms. Joint angles and motor speeds are in degrees and
 * positive clockwise, opposite in sign to the body's own rotation.
 */
#include "physics_fixture.h"

#include "platform/physics/collision_listener.h"
#include "platform/physics/hinge_joint.h"

namespace hk::test {
namespace {

class HingeTest : public PhysicsTest {
protected:
    /// A 2 m lever of mass 1 pointing along +x from a hinge at the origin fixed to the world.
    HingeJoint* Lever() {
        GameObject* go = Make("lever", {0, 0});
        lever = go->AddComponent<RigidBody>();
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({2, 0.1f});
        box->SetOffset({1, 0});
        // Drag would slow the free swing and bend the speed and angle sums the tests rely on.
        lever->SetAngularDrag(0);
        lever->SetMass(1);
        lever->SetCenterOfMass({1, 0});  // gravity's torque about the hinge: 9.81 N m
        return go->AddComponent<HingeJoint>();
    }
    // Null until Lever() runs and overwritten by the next call, so a test that builds several
    // levers has to destroy the current one through this pointer first.
    RigidBody* lever = nullptr;
};

// Fifty steps of 0.02 s make one second, so 90 degrees per second ends at 90 degrees, with the
// lever pointing straight down. With gravity off the motor is the sole source of turning. The
// object's position is the hinge point, not the middle of the box, so it must stay at x = 0.
TEST_F(HingeTest, MotorReachesItsSpeedInDegreesPerSecond) {
    world->SetGravity({0, 0});
    HingeJoint* hinge = Lever();
    hinge->SetMotor({90, 1000});
    Steps(50);
    EXPECT_NEAR(hinge->jointSpeed(), 90.0f, 0.5f);
    EXPECT_NEAR(hinge->jointAngle(), 90.0f, 2.0f) << "a second at 90 degrees per second";
    EXPECT_NEAR(lever->rotation(), -hinge->jointAngle(), 0.5f) << "joint angles count clockwise";
    EXPECT_NEAR(Pos(*lever).x, 0.0f, 1e-3f) << "it turns about the hinge";
}

struct LoadCase {
    float maxTorque;
    bool lifts;
};

// Gravity pulls hardest while the lever is level, so the start decides the outcome: 20 and 12
// exceed 9.81 and raise it, while 7 and 2 do not and it sinks in spite of the motor. Raising it
// gives a negative angle.
TEST_F(HingeTest, MotorHoldsALoadUpToItsMaximumTorque) {
    for (const LoadCase c : {LoadCase{20, true}, LoadCase{12, true}, LoadCase{7, false}, LoadCase{2, false}}) {
        HingeJoint* hinge = Lever();
        hinge->SetMotor({-45, c.maxTorque});  // counter-clockwise, against gravity
        Steps(25);
        EXPECT_EQ(hinge->jointAngle() < 0, c.lifts) << "max torque " << c.maxTorque << " against 9.81";
        // The old lever has to be gone before the next pass puts another at the same origin; the
        // step lets the destruction take effect.
        GameObject::Destroy(&lever->gameObject());
        Steps(1);
    }
}

// SetMotor also switches the motor on, as useMotor() going from false to true shows. Ten steps at
// -500 degrees per second would cover 100 degrees at full speed, so the bound of -20 leaves ample
// room for spinning up against gravity.
TEST_F(HingeTest, MotorSettingsAreReadChangedAndWrittenBack) {
    HingeJoint* hinge = Lever();
    EXPECT_FALSE(hinge->useMotor());
    JointMotor m = hinge->motor();
    m.motorSpeed = -500;
    m.maxMotorTorque = 250;
    hinge->SetMotor(m);
    EXPECT_TRUE(hinge->useMotor());
    EXPECT_EQ(hinge->motor().motorSpeed, -500.0f);
    EXPECT_EQ(hinge->motor().maxMotorTorque, 250.0f);
    Steps(10);
    EXPECT_LT(hinge->jointAngle(), -20.0f);
}

// The motor turns the lever about 9 degrees in 0.1 s before it is let go. A swing without losses
// rises as high on the far side as it began, near 171 degrees, so passing 150 shows that the
// switched-off motor does not brake it.
TEST_F(HingeTest, WithTheMotorOffItSwingsFreely) {
    HingeJoint* hinge = Lever();
    hinge->SetMotor({90, 1000});
    Steps(5);
    hinge->SetUseMotor(false);
    float furthest = hinge->jointAngle();
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        // Keep the maximum, because within these two seconds the lever may already be swinging
        // back.
        furthest = std::max(furthest, hinge->jointAngle());
    }
    EXPECT_GT(furthest, 150.0f) << "fell through the bottom and swung up the other side";
}

// Unlimited, 180 degrees per second would reach 180 in this one second. The motor goes on pushing,
// so the upper limit has to hold against it at 30.
TEST_F(HingeTest, LimitsStopTheTurn) {
    world->SetGravity({0, 0});
    HingeJoint* hinge = Lever();
    hinge->SetLimits({-10, 30});
    hinge->SetUseLimits(true);
    hinge->SetMotor({180, 1000});
    Steps(50);
    EXPECT_NEAR(hinge->jointAngle(), 30.0f, 1.0f);
}

TEST_F(HingeTest, DeactivatingAndReactivatingKeepsTheHinge) {
    world->SetGravity({0, 0});
    HingeJoint* hinge = Lever();
    hinge->SetMotor({90, 1000});
    Steps(20);
    lever->gameObject().SetActive(false);
    Steps(5);
    lever->gameObject().SetActive(true);
    // Read after reactivation, so the check measures new turning alone: 20 steps at 90 degrees per
    // second add about 36 degrees.
    const float before = hinge->jointAngle();
    Steps(20);
    EXPECT_GT(hinge->jointAngle(), before + 20.0f) << "the motor still turns it";
    EXPECT_NEAR(Pos(*lever).x, 0.0f, 1e-3f);
}

TEST_F(HingeTest, DestroyingTheConnectedBodyBreaksTheHingeSafely) {
    RigidBody* actor = Crate({0, 0}, {1, 1}, "actor");
    actor->SetBodyType(BodyType::Static);
    GameObject* swordGo = Make("sword", {0, 0});
    auto* sword = swordGo->AddComponent<RigidBody>();
    swordGo->AddComponent<BoxCollider>()->SetSize({0.2f, 2});
    auto* hinge = swordGo->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(actor);
    Steps(5);
    EXPECT_NEAR(Pos(*sword).y, 0.0f, 1e-3f);
    GameObject::Destroy(&actor->gameObject());
    Steps(20);
    EXPECT_EQ(hinge->connectedBody(), nullptr);
    EXPECT_LT(Pos(*sword).y, -0.5f) << "the sword falls free";
    EXPECT_EQ(hinge->jointAngle(), 0.0f);
}

// Counts the collision starts reported to its object, so a test can require some contact or none.
class Toucher : public Behaviour, public ICollisionListener {
public:
    int contacts = 0;
    void OnCollisionEnter(const Collision&) override { ++contacts; }
};

// The knight cannot jump: pressing the blade's tip into the floor with the motor lifts the body.
TEST_F(HingeTest, MotorPushingTheBladeAgainstTheFloorLiftsTheActor) {
    Ground(0);
    GameObject* actorGo = Make("actor", {0, 0.5f});
    auto* actor = actorGo->AddComponent<RigidBody>();
    // With its rotation locked the actor cannot tip over, so the push from the blade has to move
    // it instead.
    actor->SetFreezeRotation(true);
    actorGo->AddComponent<BoxCollider>()->SetSize({0.6f, 1});
    GameObject* swordGo = Make("sword", {0, 0.5f});  // a sibling, hinged at the actor's centre
    auto* sword = swordGo->AddComponent<RigidBody>();
    auto* blade = swordGo->AddComponent<BoxCollider>();
    blade->SetSize({0.1f, 1.6f});
    blade->SetOffset({0, -0.8f});  // hangs down from the hinge, tip below the floor line
    swordGo->transform().SetRotation(QuatFromEuler({0, 0, 60}));  // tip off to the right, above the floor
    auto* toucher = swordGo->AddComponent<Toucher>();
    auto* hinge = swordGo->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(actor);
    sword->SetMass(1);
    Steps(20);
    EXPECT_NEAR(Pos(*actor).y, 0.5f, 0.05f);
    hinge->SetMotor({500, 250});  // clockwise: the tip down into the floor
    // The actor drops again after the vault, so its peak is tracked step by step; it rests at 0.5,
    // which makes 1.0 a rise of half a metre.
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        highest = std::max(highest, Pos(*actor).y);
    }
    EXPECT_GT(highest, 1.0f) << "vaulted up on the blade";
    EXPECT_GT(toucher->contacts, 0);
    EXPECT_NEAR(glm::distance(sword->position(), actor->position()), 0.0f, 0.05f) << "still hinged";
}

// The sword is no child of the actor, so the transform hierarchy does not move it; the hinge has
// to bring it along within one step, keeping its offset from the actor.
TEST_F(HingeTest, TeleportingTheActorCarriesASiblingSword) {
    RigidBody* actor = Crate({0, 0}, {1, 1}, "actor");
    actor->SetBodyType(BodyType::Kinematic);
    GameObject* swordGo = Make("sword", {0, 0});
    auto* sword = swordGo->AddComponent<RigidBody>();
    auto* blade = swordGo->AddComponent<BoxCollider>();
    blade->SetSize({0.2f, 2});
    blade->SetOffset({0, 1});
    swordGo->AddComponent<HingeJoint>()->SetConnectedBody(actor);
    Steps(30);
    const Vec2 hangs = Pos(*sword) - Pos(*actor);
    actor->transform().SetPosition({40, 12, 0});
    Steps(1);
    EXPECT_NEAR(glm::distance(Pos(*sword) - Pos(*actor), hangs), 0.0f, 0.05f);
    // Carrying the sword on top of its own written position would add the actor's jump of -12 in
    // y, far outside the tolerance.
    swordGo->transform().SetRotation(kIdentityRotation);  // both moved by code: no carrying
    actor->transform().SetPosition({0, 0, 0});
    swordGo->transform().SetPosition({0, 0.01f, 0});
    Steps(1);
    EXPECT_NEAR(Pos(*sword).y, 0.0f, 0.05f);
}

// Two changes meet in one step: the scale makes the 1 m blade 3 m long, and the hinge carries its
// body to x = 5. Neither may undo the other.
TEST_F(HingeTest, AChildColliderScaledAsItsBodyIsCarriedTakesItsNewSize) {
    RigidBody* actor = Crate({0, 0}, {1, 1}, "actor");
    actor->SetBodyType(BodyType::Kinematic);
    GameObject* swordGo = Make("sword", {0, 0});
    swordGo->AddComponent<RigidBody>();
    GameObject* bladeGo = Make("blade", {0, 0}, &swordGo->transform());
    auto* blade = bladeGo->AddComponent<BoxCollider>();
    blade->SetSize({0.1f, 1});
    blade->SetOffset({0, 0.5f});
    swordGo->AddComponent<HingeJoint>()->SetConnectedBody(actor);
    Steps(2);
    bladeGo->transform().SetLocalScale({1, 3, 1});  // grown in the same frame as the teleport
    actor->transform().SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_NEAR(blade->bounds().size().y, 3.0f, 0.05f);
    EXPECT_NEAR(blade->bounds().center.x, 5.0f, 0.05f);
}

// The two boxes share a centre, so without the hinge's exemption they would touch at once and be
// driven apart. Gravity is off, which leaves such a push as the thing that could move the actor.
TEST_F(HingeTest, HingedBodiesNeverCollideWithEachOther) {
    world->SetGravity({0, 0});
    RigidBody* actor = Crate({0, 0}, {1, 1}, "actor");
    GameObject* swordGo = Make("sword", {0, 0});
    swordGo->AddComponent<RigidBody>();
    swordGo->AddComponent<BoxCollider>()->SetSize({0.2f, 2});  // overlaps the actor
    auto* toucher = swordGo->AddComponent<Toucher>();
    swordGo->AddComponent<HingeJoint>()->SetConnectedBody(actor);
    Steps(20);
    EXPECT_EQ(toucher->contacts, 0);
    EXPECT_NEAR(Pos(*actor).x, 0.0f, 1e-4f) << "no push apart";
}

}  // namespace
}  // namespace hk::test
