/*
 * Checks the layer names, their masks and the collision matrix, then lets balls rest on or fall
 * through the ground to show that a changed layer or matrix entry reaches bodies already in the
 * world.
 */
#include "physics_fixture.h"

#include "platform/log/log.h"

namespace hk::test {
namespace {

using LayersTest = PhysicsTest;

TEST_F(LayersTest, NamesGiveNumbersAndOneBitMasks) {
    Layers::SetName(8, "Player");
    Layers::SetName(31, "Enemy");
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::Mask("Default"), 1u);
    EXPECT_EQ(Layers::Mask("Player"), 1u << 8);
    EXPECT_EQ(Layers::Mask("Enemy"), 1u << 31);
    EXPECT_EQ(Layers::Mask({"Player", "Enemy"}), (1u << 8) | (1u << 31));
    EXPECT_EQ(Layers::LayerToName(31), "Enemy");
    ScopedLogCapture log;
    // An unknown name gives an empty mask, which matches no layer, and one warning.
    EXPECT_EQ(Layers::Mask("Nope"), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nope"), 1);
    Layers::SetName(0, "Renamed");
    EXPECT_EQ(Layers::NameToLayer("Default"), 0) << "layer 0 keeps its name";
}

TEST_F(LayersTest, TheMatrixDecidesWhichLayersCollide) {
    Ground(0)->gameObject().SetLayer(3);
    RigidBody* ball = Ball({0, 1});
    ball->gameObject().SetLayer(20);
    Layers::SetCollision(3, 20, false);
    // Set as (3, 20) and asked as (20, 3): a pair has no order.
    EXPECT_FALSE(Layers::Collides(20, 3));
    Steps(40);
    EXPECT_LT(Pos(*ball).y, 0.0f);
    Layers::SetCollision(3, 20, true);
    // The ball is below the ground by now and has to start above it again to land.
    ball->transform().SetPosition({0, 2, 0});
    ball->SetVelocity({0, 0});
    Steps(100);
    EXPECT_NEAR(Pos(*ball).y, 0.5f, 0.02f);
}

TEST_F(LayersTest, MovingAnObjectToAnotherLayerRefiltersItsContacts) {
    Layers::SetCollision(0, 5, false);
    Ground(0);
    RigidBody* ball = Ball({0, 0.5f});
    Steps(10);
    ASSERT_NEAR(Pos(*ball).y, 0.5f, 0.02f);
    // The ball is already resting on the ground, so the existing contact has to be dropped.
    ball->gameObject().SetLayer(5);
    Steps(20);
    EXPECT_LT(Pos(*ball).y, 0.0f);
}

}  // namespace
}  // namespace hk::test
