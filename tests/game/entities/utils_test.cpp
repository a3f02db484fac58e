/*
 * Checks the stateless helpers that gameplay code calls: layer masks, pushing a body, random picks
 * and vector maths. Most tests are tables of inputs and hand-worked results, with a trace naming
 * the case that failed. Only the Push fixture builds a game object, because an impulse has to be
 * read back from a real rigid body. Layer names are global, so the mask test resets them before
 * and after itself.
 */
#include "game/entities/base_entity.h"
#include "game/entities/layer_utils.h"
#include "game/entities/math_utils.h"
#include "game/flow/gameplay_utils.h"
#include "platform/core/engine.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace hk {
namespace {

// Compares each component within eps, since results that went through sine, cosine or a square
// root rarely match exactly.
void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-5f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, eps)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

TEST(LayerUtils, MasksHoldOnlyTheNamedLayersBit) {
    // The masks are read once, so the names must be in place before the first use.
    Layers::Reset();
    Layers::SetName(8, "Player");
    Layers::SetName(11, "Enemy");
    EXPECT_EQ(LayerUtils::DEFAULT_MASK(), 1u);
    EXPECT_EQ(LayerUtils::PLAYER_MASK(), 1u << 8);
    EXPECT_EQ(LayerUtils::ENEMY_MASK(), 1u << 11);
    // Clearing the name leaves the mask at bit 8, which shows it is kept from the first read and
    // not looked up again.
    Layers::SetName(8, "");
    EXPECT_EQ(LayerUtils::PLAYER_MASK(), 1u << 8);
    Layers::Reset();
}

class Push : public ::testing::Test {
protected:
    Push() {
        engine.AddService(std::make_unique<PhysicsWorld>());
        auto* go = engine.CreateObject("actor");
        // Kept inactive until _rigidBody is assigned, so the entity is created with its body
        // already linked.
        go->SetActive(false);
        body = go->AddComponent<RigidBody>();
        target = go->AddComponent<BaseEntity>();
        target->_rigidBody = body;
        go->SetActive(true);
        body->SetMass(1);  // so the impulse reads directly as a change of velocity
    }
    Engine engine;
    RigidBody* body = nullptr;
    BaseEntity* target = nullptr;
};

TEST_F(Push, Impulse) {
    struct Case {
        const char* name;
        Vec3 dir;
        float force, upForce;
        bool flatten, cancelVel;
        // Direction (1, 1, 0) with force 2 gives 2 / sqrt(2) = 1.4142 on each axis. (3, 0, 4) has
        // length 5, so force 5 adds 3 to x and the depth part is lost. Flattening drops y before
        // the length is taken, so (1, 1, 0) then puts the full 2 on x: 3 + 2 = 5.
        Vec2 velocity;  // from a start of (3, 4)
    } cases[] = {
        {"normalised direction", {1, 1, 0}, 2, 0, false, false, {3 + 1.41421356f, 4 + 1.41421356f}},
        {"depth counts in the length", {3, 0, 4}, 5, 0, false, false, {6, 4}},
        {"flattened", {1, 1, 0}, 2, 0, true, false, {5, 4}},
        {"flattened straight up leaves only upForce", {0, 1, 0}, 5, 3, true, false, {3, 7}},
        {"zero direction stays zero", {0, 0, 0}, 4, 0, false, false, {3, 4}},
        {"force 0 ignores the direction", {5, 5, 0}, 0, 2, true, false, {3, 6}},
        {"cancel only stops", {5, 5, 0}, 0, 0, false, true, {0, 0}},
        {"cancel, then push", {-1, 0, 0}, 2, 1, false, true, {-2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set again for each case, as the push adds to whatever velocity the last one left.
        body->SetVelocity({3, 4});
        GameplayUtils::Push(target, k.dir, k.force, k.upForce, k.flatten, k.cancelVel);
        EXPECT_NEAR(body->velocity().x, k.velocity.x, 1e-4f);
        EXPECT_NEAR(body->velocity().y, k.velocity.y, 1e-4f);
    }
}

TEST_F(Push, NoTargetOrNoBodyIsLeftAlone) {
    // Passing cancelVel as true in both calls shows that the missing target or body is noticed
    // before the stop as well as before the push.
    GameplayUtils::Push(nullptr, {1, 0, 0}, 1, 1, false, true);
    target->_rigidBody = nullptr;
    body->SetVelocity({3, 4});
    GameplayUtils::Push(target, {1, 0, 0}, 1, 1, false, true);
    EXPECT_EQ(body->velocity(), Vec2(3, 4));
}

TEST(GetRandom, EmptyOrMissingGivesTheEmptyValue) {
    Engine engine;
    EXPECT_EQ(GameplayUtils::GetRandom(std::vector<std::string>{}), "");
    EXPECT_EQ(GameplayUtils::GetRandom(static_cast<const std::vector<int>*>(nullptr)), 0);
    EXPECT_EQ(GameplayUtils::GetRandom(std::span<const int>{}), 0);
}

TEST(GetRandom, PicksEveryElementAndNothingElse) {
    Engine engine;
    const std::vector<int> one{7};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GameplayUtils::GetRandom(one), 7);
    const std::array<int, 4> four{1, 2, 3, 4};
    std::set<int> seen;
    // With even odds, the chance of missing one given element in 200 draws is 0.75^200, about
    // 1e-25, so this does not fail by bad luck.
    for (int i = 0; i < 200; ++i) seen.insert(GameplayUtils::GetRandom(std::span<const int>(four)));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST(MathUtils, ClampVector) {
    struct Case {
        const char* name;
        Vec3 value, expected;
    } cases[] = {
        {"inside", {1, 2, 3}, {1, 2, 3}},
        {"on a face", {0, 4, 3}, {0, 4, 3}},
        {"below x only", {-1, 2, 3}, {0, 2, 3}},
        {"above y only", {1, 9, 3}, {1, 4, 3}},
        {"outside in z only", {1, 2, -7}, {1, 2, -5}},
        {"outside on every axis", {-1, 9, 8}, {0, 4, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(MathUtils::ClampVector(k.value, {0, 0, -5}, {2, 4, 5}), k.expected);
    }
    // The x bounds are reversed, minimum 3 and maximum 2. Raising 1 to 3 and then lowering it to 2
    // gives 2, so the upper bound is applied last and wins.
    EXPECT_EQ(MathUtils::ClampVector({1, 1, 1}, {3, 0, 0}, {2, 4, 5}), Vec3(2, 1, 1));
}

TEST(MathUtils, Spherical) {
    const float pi = glm::pi<float>();
    struct Case {
        const char* name;
        // Spherical values are radius, angle around y from +x towards +z, and elevation, both
        // angles in radians.
        Vec3 cartesian, spherical;
    } cases[] = {
        {"along x", {2, 0, 0}, {2, 0, 0}},
        {"negative x adds pi", {-1, 0, 0}, {1, pi, 0}},
        {"zero x, positive z", {0, 0, 3}, {3, pi / 2, 0}},
        {"zero x, negative z", {0, 0, -3}, {3, -pi / 2, 0}},
        {"straight up", {0, 2, 0}, {2, 0, pi / 2}},
        {"zero vector", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectNear(MathUtils::CartesianToSpherical(k.cartesian), k.spherical);
        ExpectNear(MathUtils::SphericalToCartesian(k.spherical), k.cartesian);
    }
    // Negative x needs the extra pi: without it the point would come back on the opposite side of
    // the y axis.
    const Vec3 p{-1.5f, 0.7f, 2.2f};
    ExpectNear(MathUtils::SphericalToCartesian(MathUtils::CartesianToSpherical(p)), p);
}

TEST(MathUtils, RingSnapAndOrientation) {
    // Angles are in degrees, measured from -z towards +x: 0 gives z = -2, 90 gives x = 2 and 180
    // gives z = 2. The height is passed through as y.
    ExpectNear(MathUtils::AngleToRing(90, 1, 2), {2, 1, 0});
    ExpectNear(MathUtils::AngleToRing(0, -1, 2), {0, -1, -2});
    ExpectNear(MathUtils::AngleToRing(180, 0, 2), {0, 0, 2});

    // The result lies at the sum of the two lengths: (3, 4, 0) has length 5 and is stretched to 8
    // + 2 = 10. A zero vector has no direction and stays zero.
    ExpectNear(MathUtils::SnapToWorld({3, 4, 0}, 8, 2), {6, 8, 0});
    ExpectNear(MathUtils::SnapToWorld({0, 0, 0}, 8, 2), {0, 0, 0});

    // The forward vector leans towards up, so its y part is dropped and (1, 0, 0) remains; the up
    // vector of length 2 counts as a direction only.
    const Quat q = MathUtils::GetSphericalOrientation({1, 1, 0}, {0, 2, 0});
    ExpectNear(q * Vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(q * Vec3(0, 1, 0), {0, 1, 0});
}

TEST(MathUtils, ThreePointLerp) {
    // The middle point is off the straight line, where a plain lerp at 0.5 would give (2, 0, 0.5).
    // Values of t outside 0 to 1 stop at the ends.
    const Vec3 s{0, 0, 0}, m{1, 2, 0}, e{4, 0, 1};
    struct Case {
        float t;
        Vec3 expected;
    } cases[] = {{0, s}, {0.5f, m}, {1, e}, {-1, s}, {2, e}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        ExpectNear(MathUtils::ThreePointLerp(s, m, e, k.t), k.expected);
    }
}

}  // namespace
}  // namespace hk
