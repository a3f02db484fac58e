/*
 * Checks which objects hear about collisions and trigger overlaps, in which order and how often. A
 * Recorder component turns each callback into a line such as "enter:ground", and the tests build a
 * small scene with the helpers of PhysicsTest, advance it with Steps and compare the lines. Some
 * tests change the scene between steps or from inside a callback, by switching off or destroying
 * objects, to fix what is still delivered afterwards.
 */
#include "physics_fixture.h"

#include "platform/core/behaviour.h"
#include "platform/physics/collision_listener.h"
#include "platform/physics/trigger_listener.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace hk::test {
namespace {

// Writes every notification as "kind:other" so tests can compare whole sequences.
class Recorder : public Behaviour, public ICollisionListener, public ITriggerListener {
public:
    std::vector<std::string> log;
    // Filled by collision callbacks alone, so it stays empty for an object that meets nothing but
    // triggers.
    std::vector<Collision> collisions;
    // Optional hook, run after the entry has been stored, so a test can act in the middle of
    // dispatch.
    std::function<void(const std::string&)> onEvent;

    void OnCollisionEnter(const Collision& c) override { Add("enter", *c.collider, &c); }
    void OnCollisionStay(const Collision& c) override { Add("stay", *c.collider, &c); }
    void OnCollisionExit(const Collision& c) override { Add("exit", *c.collider, &c); }
    void OnTriggerEnter(Collider& other) override { Add("tenter", other, nullptr); }
    void OnTriggerStay(Collider& other) override { Add("tstay", other, nullptr); }
    void OnTriggerExit(Collider& other) override { Add("texit", other, nullptr); }

    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
    /// The log without stay entries.
    std::vector<std::string> Edges() const {
        // The number of stay entries depends on how many steps an overlap lasts; without them the
        // sequence can be compared exactly. The search matches "stay" and "tstay" alike, and would
        // also drop an entry whose object name contains that word.
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.find("stay") == std::string::npos) out.push_back(e);
        return out;
    }

private:
    // The collision pointer is null for trigger callbacks, which carry no contact data. The hook
    // comes last because it may disable or destroy objects.
    void Add(const char* kind, Collider& other, const Collision* c) {
        const std::string entry = std::string(kind) + ":" + other.gameObject().name();
        log.push_back(entry);
        if (c) collisions.push_back(*c);
        if (onEvent) onEvent(entry);
    }
};

using Strings = std::vector<std::string>;

class ContactTest : public PhysicsTest {
protected:
    // A trigger box with no body added to it, so it stays where it is put.
    BoxCollider* Zone(Vec2 at, Vec2 size, const std::string& name = "zone") {
        GameObject* go = Make(name, at);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return box;
    }
};

TEST_F(ContactTest, CollisionReportsEnterThenStayEveryStepThenExit) {
    Ground(0);
    RigidBody* ball = Ball({0, 0.5f});
    auto* rec = ball->gameObject().AddComponent<Recorder>();
    Steps(30);
    ASSERT_FALSE(rec->log.empty());
    EXPECT_EQ(rec->log.front(), "enter:ground");
    EXPECT_EQ(rec->Count("enter:ground"), 1);
    // Thirty steps could give one enter and 29 stays; asking for 27 leaves a little room for the
    // contact to begin late.
    EXPECT_GE(rec->Count("stay:ground"), 27) << "a resting contact reports every step";
    const Collision& c = rec->collisions.back();
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.02f);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f) << "normal points towards the receiver";
    // Seen from the receiver, "collider" is the other object's collider and "otherCollider" is the
    // receiver's own, here the ball's.
    EXPECT_EQ(c.otherCollider.get(), ball->gameObject().GetComponent<Collider>());
    EXPECT_FALSE(c.rigidBody) << "the ground is static";

    // Thrown upwards, the ball leaves the ground within these steps, and the exit must be the last
    // thing it hears.
    ball->SetVelocity({0, 20});
    Steps(5);
    EXPECT_EQ(rec->log.back(), "exit:ground");
    EXPECT_EQ(rec->Count("exit:ground"), 1);
}

TEST_F(ContactTest, ChildColliderContactsReachItsObjectAndTheBodysObject) {
    Ground(0);
    RigidBody* body = Crate({0, 3}, {0.5f, 0.5f}, "actor");
    // Without this the crate could tip over the blade and bring its own box down to the ground,
    // adding a contact the test does not want.
    body->SetFreezeRotation(true);
    GameObject* blade = Make("blade", {0, 2}, &body->transform());  // hangs below, touches first
    // The blade gets no body of its own, so its collider belongs to the body of its parent, and
    // both objects must be told of the contact.
    auto* bladeCollider = blade->AddComponent<BoxCollider>();
    bladeCollider->SetSize({0.2f, 0.2f});
    auto* onBody = body->gameObject().AddComponent<Recorder>();
    auto* onBlade = blade->AddComponent<Recorder>();
    Steps(80);
    EXPECT_EQ(onBlade->Count("enter:ground"), 1);
    EXPECT_EQ(onBody->Count("enter:ground"), 1);
    ASSERT_FALSE(onBody->collisions.empty());
    // The recorder on the body is told which of its colliders touched: the blade's, not the
    // crate's own box.
    EXPECT_EQ(onBody->collisions.front().otherCollider.get(), bladeCollider);
}

TEST_F(ContactTest, TriggerEnterAndExitExactlyOnceEach) {
    world->SetGravity({0, 0});
    BoxCollider* zone = Zone({5, 0}, {2, 2});
    auto* zoneRec = zone->gameObject().AddComponent<Recorder>();
    RigidBody* ball = Ball({0, 0}, 0.25f);
    auto* ballRec = ball->gameObject().AddComponent<Recorder>();
    // The zone spans x 4 to 6 and the ball has radius 0.25, so the overlap begins near x 3.75 and
    // ends near 6.25. With no gravity the ball flies straight through.
    ball->SetVelocity({10, 0});
    Steps(100);
    EXPECT_EQ(zoneRec->Edges(), (Strings{"tenter:ball", "texit:ball"}));
    EXPECT_EQ(ballRec->Edges(), (Strings{"tenter:zone", "texit:zone"})) << "the other side hears too";
    EXPECT_GT(zoneRec->Count("tstay:ball"), 0);
    EXPECT_TRUE(ballRec->collisions.empty()) << "a trigger pushes nothing";
    EXPECT_NEAR(ball->velocity().x, 10.0f, 1e-4f);
}

TEST_F(ContactTest, TwoCollidersOfOneBodyEnterATriggerSeparately) {
    world->SetGravity({0, 0});
    auto* zoneRec = Zone({0, 0}, {4, 4})->gameObject().AddComponent<Recorder>();
    RigidBody* body = Crate({0, 0}, {0.5f, 0.5f}, "feet");
    GameObject* second = Make("sword", {1, 0}, &body->transform());
    // The zone reaches from -2 to 2, so the crate at 0 and the circle at 1 both lie inside from
    // the start. Their order is not fixed, hence the unordered comparison.
    second->AddComponent<CircleCollider>()->SetRadius(0.2f);
    Steps(3);
    EXPECT_THAT(zoneRec->Edges(), ::testing::UnorderedElementsAre("tenter:feet", "tenter:sword"));
}

TEST_F(ContactTest, TriggerOverlapsTriggerAndBothSidesHear) {
    world->SetGravity({0, 0});
    auto* weaponRec = Zone({0, 0}, {1, 1}, "weapon")->gameObject().AddComponent<Recorder>();
    RigidBody* bullet = Ball({3, 0}, 0.2f, "projectile");
    // Now both sides are triggers. The zone's edge is at 0.5 and the radius is 0.2, so the ball
    // touches it after moving from 3 to about 0.7.
    bullet->gameObject().GetComponent<Collider>()->SetTrigger(true);
    auto* bulletRec = bullet->gameObject().AddComponent<Recorder>();
    bullet->SetVelocity({-5, 0});
    Steps(40);
    EXPECT_EQ(weaponRec->Count("tenter:projectile"), 1);
    EXPECT_EQ(bulletRec->Count("tenter:weapon"), 1);
}

TEST_F(ContactTest, ADeactivatedColliderLeavesItsTriggerAtOnce) {
    world->SetGravity({0, 0});
    auto* zoneRec = Zone({0, 0}, {4, 4})->gameObject().AddComponent<Recorder>();
    RigidBody* ball = Ball({0, 0}, 0.25f);
    auto* ballRec = ball->gameObject().AddComponent<Recorder>();
    Steps(2);
    // The exit has to be delivered by this call itself, as the check comes before another step.
    ball->gameObject().SetActive(false);
    EXPECT_EQ(zoneRec->Edges(), (Strings{"tenter:ball", "texit:ball"})) << "before any further step";
    EXPECT_EQ(ballRec->Edges(), (Strings{"tenter:zone"})) << "an inactive object hears nothing";
    Steps(3);
    // Steps taken while the ball is inactive must not repeat the exit or report a new enter.
    EXPECT_EQ(zoneRec->Edges().size(), 2u);
    ball->gameObject().SetActive(true);
    Steps(2);
    EXPECT_EQ(zoneRec->Edges(), (Strings{"tenter:ball", "texit:ball", "tenter:ball"}));
}

TEST_F(ContactTest, DestroyingAColliderLeavesItsTriggerWithAnExit) {
    world->SetGravity({0, 0});
    auto* zoneRec = Zone({0, 0}, {4, 4})->gameObject().AddComponent<Recorder>();
    RigidBody* ball = Ball({0, 0}, 0.25f);
    Steps(2);
    GameObject::Destroy(&ball->gameObject());
    // The exit is looked for after further steps, so it need not arrive inside the Destroy call.
    Steps(2);
    EXPECT_EQ(zoneRec->Edges(), (Strings{"tenter:ball", "texit:ball"}));
}

TEST_F(ContactTest, ReceiversSwitchedOffDuringDispatchHearNothingFurther) {
    world->SetGravity({0, 0});
    BoxCollider* zone = Zone({0, 0}, {4, 4});
    auto* first = zone->gameObject().AddComponent<Recorder>();
    GameObject* listenerHolder = &zone->gameObject();
    // Added after the first recorder on the same object; the test relies on the first being told
    // first, so its hook can disable this one before its turn.
    auto* second = listenerHolder->AddComponent<Recorder>();
    // The first receiver switches the second off, the way a pickup disables itself.
    first->onEvent = [&](const std::string&) { second->SetEnabled(false); };
    Ball({0, 0}, 0.25f);
    Steps(3);
    EXPECT_EQ(first->Count("tenter:ball"), 1);
    EXPECT_TRUE(second->log.empty());
}

TEST_F(ContactTest, AReceiverMayDestroyTheOtherObject) {
    Ground(0);
    RigidBody* item = Ball({0, 0.5f}, 0.5f, "item");
    auto* groundRec = Ground(-5)->gameObject().AddComponent<Recorder>();  // unrelated floor
    auto* rec = item->gameObject().AddComponent<Recorder>();
    Strings heard;  // outlives the recorder
    rec->onEvent = [&](const std::string& e) {
        heard.push_back(e);
        // The object is destroyed from within its own callback, while contacts are still being
        // reported. No stay or exit may follow the enter.
        if (e == "enter:ground") GameObject::Destroy(&item->gameObject());
    };
    Steps(5);
    EXPECT_EQ(heard, (Strings{"enter:ground"}));
    EXPECT_TRUE(groundRec->log.empty());
}

// A crate resting on the ground keeps its contact; a friction set then must reach that contact,
// not only the next one.
TEST_F(ContactTest, FrictionSetWhileTouchingTakesHoldAtOnce) {
    // The ground keeps friction 1 throughout, so the 0 set on the crate later must be enough by
    // itself to free the contact.
    Ground(0)->SetFriction(1);
    RigidBody* crate = Crate({0, 0.5f});
    auto* box = crate->gameObject().GetComponent<BoxCollider>();
    box->SetFriction(1);
    Steps(20);  // settled, touching
    box->SetFriction(0);
    for (int i = 0; i < 20; ++i) {
        // Pushed again before each step, so the force acts through the whole run and not for a
        // single step.
        crate->AddForce({5, 0});
        Steps(1);
    }
    EXPECT_GT(Pos(*crate).x, 0.3f) << "the crate stayed held by the friction it had";
}

}  // namespace
}  // namespace hk::test
