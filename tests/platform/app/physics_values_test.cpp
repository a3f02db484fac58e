// Values the physics library aborts on: refused with the file and path in level data, and
// refused or clamped with a log line when code sets them.

#include "platform/app/engine_types.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/type_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace hk {
namespace {

// Both are needed: NaN compares false with every number, so a plain test such as value < 0 would
// let it through, and infinity passes any check that sets only a least value.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsValuesTest : public ::testing::Test {
protected:
    // The world is added before a test creates its first object. The engine takes it over through
    // the unique_ptr, and the fixture keeps a plain pointer for calls such as SetGravity.
    PhysicsValuesTest() : engine(Config()) {
        Layers::Reset();
        RegisterEngineTypes(registry);
        world = engine.AddService(std::make_unique<PhysicsWorld>());
    }
    // Static because it runs in the constructor's initialiser list, before any member exists. The
    // fixed step keeps the falls independent of the machine's speed: 60 frames stand for 1.2
    // seconds.
    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 0.02;
        return c;
    }

    // The declaration order matters: assets is initialised with registry, so registry has to stand
    // above it.
    TypeRegistry registry;
    Engine engine;
    PhysicsWorld* world = nullptr;
    AssetLibrary assets{HK_ASSET_ROOT, registry};
};

// The transform text is pasted in front of "components" as it is, so a caller must end it with a
// comma. The id of 1 is there for a joint to name its own object.
std::string On(const std::string& components, const std::string& transform = "") {
    return R"({"objects": [{"id": 1, )" + transform + R"("components": [)" + components + "]}]}";
}

TEST_F(PhysicsValuesTest, LevelDataTheLibraryWouldAbortOnIsRefusedWithItsPath) {
    // Ends in a comma so that another component can follow; that one is then at index 1, as the
    // paths in the cases show.
    const std::string body = R"({"type": "RigidBody"}, )";
    struct Case {
        std::string text, error;
    };
    // Two kinds of bound meet here. The largest float is about 3.4e38, so 3.5e38 is a valid JSON
    // number that no float can hold, and the error speaks of the expected type. 6.7e19 fits a
    // float but lies outside -1000000 to 1000000, so the error names that range.
    const Case cases[] = {
        {On(R"({"type": "RigidBody", "_linearDrag": -1})"),
         "bad.json: /objects/0/components/0/_linearDrag: expected at least 0, got -1"},
        {On(R"({"type": "RigidBody", "_angularDrag": -0.5})"),
         "bad.json: /objects/0/components/0/_angularDrag: expected at least 0, got -0.5"},
        {On(body + R"({"type": "HingeJoint", "_connectedBody": 1})"),
         "bad.json: /objects/0/components/1/_connectedBody: _connectedBody may not name its own object"},
        {On(R"({"type": "RigidBody", "_velocity": [3.5e38, 0]})"),
         "bad.json: /objects/0/components/0/_velocity: expected [x, y], got [3.5e+38,0]"},
        {On(R"({"type": "RigidBody", "_gravityScale": 1e39})"),
         "bad.json: /objects/0/components/0/_gravityScale: expected float, got 1e+39"},
        {On(body + R"({"type": "BoxCollider", "_size": [-1, 1]})"),
         "bad.json: /objects/0/components/1/_size: expected components of at least 0, got [-1,1]"},
        {On(body + R"({"type": "CircleCollider", "_radius": -1})"),
         "bad.json: /objects/0/components/1/_radius: expected at least 0, got -1"},
        {On(body + R"({"type": "BoxCollider", "_density": -2})"),
         "bad.json: /objects/0/components/1/_density: expected at least 0, got -2"},
        {On(body + R"({"type": "BoxCollider", "_friction": -1})"),
         "bad.json: /objects/0/components/1/_friction: expected at least 0, got -1"},
        {On(body + R"({"type": "HingeJoint", "_anchor": [0, 4e38]})"),
         "bad.json: /objects/0/components/1/_anchor: expected [x, y], got [0,4e+38]"},
        {On(body + R"({"type": "CapsuleCollider", "_size": [2.5, 6.7e19]})"),
         "bad.json: /objects/0/components/1/_size: expected components from -1000000 to 1000000, got [2.5,6.7e+19]"},
        {On(body + R"({"type": "PolygonCollider", "_points": [[0, 0], [1, 0], [0, 2e6]]})"),
         "bad.json: /objects/0/components/1/_points: expected components from -1000000 to 1000000, got [[0,0],[1,0],[0,2000000.0]]"},
        {On(R"({"type": "RigidBody"})", R"("transform": {"position": [1e39, 0, 0]}, )"),
         "bad.json: /objects/0/transform/position: expected [x, y, z], got [1e+39,0,0]"},
    };
    ScopedLogCapture quiet;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(assets.InstantiateText(c.text, "bad.json", engine, nullptr, error).empty()) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // Steps the world after all the refusals: anything half built by a refused level would be
    // simulated here, and an abort in the library would end the test run.
    engine.RunFrames(2);
}

TEST_F(PhysicsValuesTest, SettersRefuseOrClampWhatTheLibraryWouldAbortOn) {
    GameObject* go = engine.CreateObject("Knight");
    auto* body = go->AddComponent<RigidBody>();
    auto* box = go->AddComponent<BoxCollider>();
    auto* hinge = go->AddComponent<HingeJoint>();
    engine.RunFrame();

    // Starts after the set-up frame, so lines logged while the objects came up do not enter the
    // counts below.
    ScopedLogCapture log;
    // A finite value below the range has a nearest allowed one, so -1 becomes 0. NaN has none, so
    // the next call leaves the drag at 0.05.
    body->SetLinearDrag(-1);
    EXPECT_EQ(body->linearDrag(), 0) << "clamped";
    body->SetAngularDrag(kNaN);
    EXPECT_FLOAT_EQ(body->angularDrag(), 0.05f) << "refused";
    body->SetVelocity({kInf, 0});
    body->SetAngularVelocity(kNaN);
    body->SetGravityScale(kInf);
    body->SetCenterOfMass({kNaN, 0});
    body->AddForce({0, kInf});
    body->AddImpulse({kNaN, 0});
    body->AddTorque(kInf);
    box->SetOffset({kInf, 0});
    box->SetDensity(-3);
    box->SetFriction(kNaN);
    hinge->SetConnectedBody(body);
    EXPECT_EQ(hinge->connectedBody(), nullptr) << "a hinge of a body with itself";
    hinge->SetAnchor({kNaN, 1});
    world->SetGravity({0, kNaN});
    // One line for each setter call above: nine on the body, three on the box, two on the hinge
    // and one on the world. A setter call added above this line with a bad value changes the
    // number.
    EXPECT_EQ(log.Count(LogLevel::Warning, "physics: "), 15);
    EXPECT_EQ(log.Count(LogLevel::Warning, "SetLinearDrag(-1) is below 0"), 1);

    go->transform().SetPosition({kNaN, 0, 0});  // a teleport the body cannot follow
    // The bad position is set after the counts, so its log lines are not part of them. What
    // matters is that the NaN never reaches the body's own position or velocity.
    engine.RunFrames(3);
    EXPECT_TRUE(std::isfinite(body->position().x) && std::isfinite(body->velocity().x));
}

// Box2D's time of impact aborted on a finite but huge ground under a falling body.
TEST_F(PhysicsValuesTest, ShapesReachingTooFarAreLeftOutWithALogLine) {
    GameObject* ground = engine.CreateObject("Ground");
    auto* huge = ground->AddComponent<BoxCollider>();
    GameObject* knight = engine.CreateObject("Knight");
    knight->transform().SetPosition({2.5f, 3, 0});
    knight->AddComponent<RigidBody>();
    // Six wide and centred on x = 2.5, the box spans -0.5 to 5.5 and so lies over the ground's
    // column around x = 0.
    knight->AddComponent<BoxCollider>()->SetSize({6, 0.1f});
    ScopedLogCapture log;
    // The height is finite, so a check for infinity or NaN alone would not stop it; the reach of
    // the shape has to be judged too.
    huge->SetSize({1.25f, 6.7e19f});
    engine.RunFrames(60);
    // Exactly one line after 60 frames: the warning must not come again with each step.
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Ground\": 1 shape(s) left out"), 1);
    EXPECT_TRUE(huge->fixtures().empty());
    EXPECT_LT(knight->transform().position().y, 3) << "falls through where the ground was left out";
}

// Box2D aborted on a turning body whose shape lay far from it beside its own size (a blade's box
// offset by 666660 units): its inertia about the centre of mass came out as nothing. Such a shape
// is left out; a near one beside it still counts, and a body with a centre of mass set far out
// keeps from turning instead.
TEST_F(PhysicsValuesTest, ShapesTooSmallForTheirDistanceFromATurningBodyAreLeftOut) {
    GameObject* blade = engine.CreateObject("Blade");
    blade->AddComponent<RigidBody>();
    auto* far = blade->AddComponent<BoxCollider>();
    auto* near = blade->AddComponent<BoxCollider>();
    ScopedLogCapture log;
    far->SetSize({0.1f, 1.5f});
    // 666660 is within the limit of 1000000 that level data has for such values, so it is the
    // ratio of distance to size that rules this shape out, not the distance alone.
    far->SetOffset({666660, 0.75f});
    near->SetSize({0.1f, 1.5f});
    near->SetOffset({0, 0.75f});
    engine.RunFrames(3);
    // The count in the message is of shapes, not of bodies: the near box has the same size and
    // keeps its fixture.
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Blade\": 1 shape(s) left out"), 1);
    EXPECT_TRUE(far->fixtures().empty());
    EXPECT_FALSE(near->fixtures().empty());

    GameObject* weight = engine.CreateObject("Weight");
    auto* body = weight->AddComponent<RigidBody>();
    weight->AddComponent<CircleCollider>()->SetRadius(0.05f);
    // Here the shape stays near the body and the centre of mass is moved away instead, again to a
    // distance below 1000000.
    body->SetCenterOfMass({900000, 0});
    body->AddTorque(5);
    engine.RunFrames(3);
    // Compared with exactly 0: a torque of 5 over three frames must have no effect at all, not
    // just a small one.
    EXPECT_EQ(body->angularVelocity(), 0) << "no inertia left to turn with";
}

}  // namespace
}  // namespace hk
