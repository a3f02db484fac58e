/*
 * Checks what the world and its colliders answer when asked about geometry: ray and circle casts,
 * bounds, closest points, ignored pairs and debug outlines. Block places named boxes on chosen
 * layers, and NameOf turns a hit into that name so results compare as strings. Many tests ask
 * without stepping, which requires changes made by code to show up in queries at once. Others step
 * the world to confirm that contacts agree with the same shapes and filters.
 */
#include "physics_fixture.h"

#include "platform/physics/composite_collider.h"
#include "platform/physics/edge_collider.h"
#include "platform/physics/polygon_collider.h"

#include <gmock/gmock.h>

namespace hk::test {
namespace {

class QueryTest : public PhysicsTest {
protected:
    // The base constructor has already reset the layers, so names set here last for the test.
    QueryTest() {
        Layers::SetName(8, "Player");
        Layers::SetName(9, "Enemy");
    }
    BoxCollider* Block(const std::string& name, Vec2 at, int layer = 0, Vec2 size = {1, 1}) {
        GameObject* go = Make(name, at);
        go->SetLayer(layer);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    // A miss and a hit without a collider both give "none", so a table row can expect a miss as
    // plain text.
    static std::string NameOf(const std::optional<RaycastHit>& hit) {
        return hit && hit->collider ? hit->collider->gameObject().name() : "none";
    }
};

struct CastCase {
    const char* label;
    Vec2 origin;
    Vec2 direction;
    float distance;
    const char* mask;  // comma-free: one layer name, or "" for every layer
    const char* expected;
};

// The blocks are 1 wide, so "near" starts at x = 2.5. A cast of length 2 from the origin falls
// short even for the circle, whose rim reaches 2.25. From x = 4 the Default mask passes over the
// enemy at 6 and finds "far". A cast that starts inside a block reports that block.
TEST_F(QueryTest, RayAndCircleCastsFindTheFirstColliderInTheMask) {
    Block("near", {3, 0});
    Block("enemy", {6, 0}, 9);
    Block("far", {9, 0});
    const CastCase cases[] = {
        {"first along the ray", {0, 0}, {1, 0}, 20, "", "near"},
        {"the mask skips a layer", {4, 0}, {1, 0}, 20, "Default", "far"},
        {"only the masked layer", {0, 0}, {1, 0}, 20, "Enemy", "enemy"},
        {"too short", {0, 0}, {1, 0}, 2, "", "none"},
        {"pointing away", {0, 0}, {-1, 0}, 20, "", "none"},
        {"starting inside", {3, 0}, {1, 0}, 20, "", "near"},
    };
    for (const CastCase& c : cases) {
        const uint32_t mask = *c.mask ? Layers::Mask(c.mask) : ~0u;
        EXPECT_EQ(NameOf(world->Raycast(c.origin, c.direction, c.distance, mask)), c.expected) << "ray: " << c.label;
        EXPECT_EQ(NameOf(world->CircleCast(c.origin, 0.25f, c.direction, c.distance, mask)), c.expected)
            << "circle: " << c.label;
    }
}

TEST_F(QueryTest, HitsCarryPointNormalAndDistance) {
    Ground(0);
    auto ray = world->Raycast({0.3f, 2}, {0, -1}, 5, ~0u);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->distance, 2.0f, 1e-4f);
    EXPECT_NEAR(ray->point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ray->normal.y, 1.0f, 1e-4f);
    // The reported distance is the travel of the circle's centre, 2 - 0.25 = 1.75, while the point
    // lies on the surface that was hit.
    auto circle = world->CircleCast({0.3f, 2}, 0.25f, {0, -1}, 5, ~0u);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->distance, 1.75f, 0.02f) << "the circle's rim touches first";
    EXPECT_NEAR(circle->point.y, 0.0f, 0.02f);
    EXPECT_NEAR(circle->point.x, 0.3f, 1e-3f);
    EXPECT_NEAR(circle->normal.y, 1.0f, 1e-3f);
}

// The ground check starts inside the actor and may start inside ground it has sunk into.
TEST_F(QueryTest, ACastStartingInsideHitsAtDistanceZeroAndTheMaskLeavesOutTheCaster) {
    BoxCollider* ground = Ground(0);
    GameObject* actor = Make("actor", {0, 0.4f});
    actor->SetLayer(8);
    actor->AddComponent<RigidBody>();
    actor->AddComponent<CircleCollider>()->SetRadius(0.5f);
    // The centre travels from 0.9 to 0.25, so at the very end the rim just reaches the floor at 0.
    // The actor's circle covers the start, and masking its layer out is what keeps it from being
    // the first hit.
    auto hit = world->CircleCast({0, 0.9f}, 0.25f, {0, -1}, 0.65f, Layers::Mask("Default"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), ground);
    EXPECT_EQ(world->CircleCast({0, 0.9f}, 0.25f, {0, -1}, 0.65f, Layers::Mask("Player"))->distance, 0.0f);
    // Here the start lies below the floor's top, so the hit comes back at distance 0 rather than
    // as a miss.
    auto sunk = world->CircleCast({0, -0.1f}, 0.25f, {0, -1}, 0.65f, Layers::Mask("Default"));
    ASSERT_TRUE(sunk);
    EXPECT_EQ(sunk->distance, 0.0f);
}

TEST_F(QueryTest, CastsIgnoreTriggers) {
    Block("zone", {3, 0})->SetTrigger(true);
    Block("wall", {6, 0});
    EXPECT_EQ(NameOf(world->Raycast({0, 0}, {1, 0}, 20, ~0u)), "wall");
    EXPECT_EQ(NameOf(world->CircleCast({0, 0}, 0.3f, {1, 0}, 20, ~0u)), "wall");
    EXPECT_EQ(NameOf(world->Raycast({3, 0}, {1, 0}, 20, ~0u)), "wall") << "not even from inside";
}

TEST_F(QueryTest, CircleCastAllReturnsEveryColliderOnceNearestFirst) {
    // Created out of order, so the expected a, b, c can come only from sorting by distance. "off"
    // lies 5 m to the side, beyond the circle's reach.
    Block("c", {9, 0});
    Block("a", {3, 0});
    Block("b", {6, 0}, 9);
    Block("off", {6, 5});
    GameObject* capsule = Make("two-shapes", {12, 0});
    capsule->AddComponent<BoxCollider>()->SetOffset({0, 0.3f});
    std::vector<RaycastHit> hits;
    world->CircleCastAll({0, 0}, 0.25f, {1, 0}, 20, ~0u, hits);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.collider->gameObject().name());
    EXPECT_THAT(names, ::testing::ElementsAre("a", "b", "c", "two-shapes"));
    EXPECT_LT(hits[0].distance, hits[1].distance);
    // The vector still holds the earlier hits; a size of 1 shows that the call replaces its
    // contents instead of appending.
    world->CircleCastAll({0, 0}, 0.25f, {1, 0}, 20, Layers::Mask("Enemy"), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "b");
}

TEST_F(QueryTest, ChangingTheLayerChangesCastsAtOnceAndContactsByTheNextStep) {
    BoxCollider* block = Block("block", {3, 0});
    EXPECT_EQ(NameOf(world->Raycast({0, 0}, {1, 0}, 20, Layers::Mask("Default"))), "block");
    // No step runs between this and the next cast, so the query filter has to change immediately.
    block->gameObject().SetLayer(9);
    EXPECT_EQ(NameOf(world->Raycast({0, 0}, {1, 0}, 20, Layers::Mask("Default"))), "none");

    Layers::SetCollision(8, 9, false);
    RigidBody* player = Ball({3, 2}, 0.25f, "player");
    player->gameObject().SetLayer(8);
    // In 1.2 s the player falls about 7 m, so ending below -1 means it went straight through the
    // block, whose underside is at -0.5.
    Steps(60);
    EXPECT_LT(Pos(*player).y, -1.0f) << "Player and Enemy layers do not collide";
}

TEST_F(QueryTest, IgnoredPairsPassThroughAndCollideAgainWhenRestored) {
    BoxCollider* floor = Ground(0);
    RigidBody* ball = Ball({0, 0.5f}, 0.5f);
    auto* ballCollider = ball->gameObject().GetComponent<Collider>();
    Steps(10);
    EXPECT_NEAR(Pos(*ball).y, 0.5f, 0.02f);
    world->IgnoreCollision(*ballCollider, *floor);
    // Asked with the two colliders swapped: the ignored pair has no order.
    EXPECT_TRUE(world->IsIgnoringCollision(*floor, *ballCollider));
    Steps(20);
    EXPECT_LT(Pos(*ball).y, 0.0f) << "falls through the floor";
    // Moved above the floor and stopped before the pair is restored, so it meets the floor from
    // the top again and settles at its radius, 0.5.
    ball->transform().SetPosition({0, 3, 0});
    ball->SetVelocity({0, 0});
    world->IgnoreCollision(*ballCollider, *floor, false);
    Steps(100);
    EXPECT_NEAR(Pos(*ball).y, 0.5f, 0.02f);
}

// The scale acts on the offset as well as the size: the centre is 2 + 0.5 * 2 = 3 and the half
// width 2 * 2 / 2 = 2. After the move it is -10 + 1 = -9. Nothing is stepped here, so both must be
// worked out on demand.
TEST_F(QueryTest, BoundsAndClosestPointFollowScaleAndMoves) {
    BoxCollider* box = Block("box", {2, 1}, 0, {2, 1});
    box->SetOffset({0.5f, 0});
    box->transform().SetLocalScale({2, 1, 1});
    Bounds b = box->bounds();
    EXPECT_NEAR(b.center.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.min().y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max().y, 1.5f, 1e-4f);
    const Vec2 closest = box->ClosestPoint({3, 5});
    EXPECT_NEAR(closest.x, 3.0f, 0.02f);
    EXPECT_NEAR(closest.y, 1.5f, 0.02f);
    EXPECT_EQ(box->ClosestPoint({3, 1}), Vec2(3, 1)) << "inside";
    box->transform().SetPosition({-10, 1, 0});
    EXPECT_NEAR(box->bounds().center.x, -9.0f, 1e-4f) << "a move by code is seen at once";
}

// A convex hull over the slope would stop the ray at 1, so 0.2 shows that the notch survives. The
// rail falls from 1 to 0 over 2 m, which puts it at 0.5 one metre out, and it is hit from
// underneath too.
TEST_F(QueryTest, OtherShapesGiveTheirOutlines) {
    GameObject* slope = Make("slope", {0, 0});
    slope->AddComponent<PolygonCollider>()->SetPoints({{0, 0}, {4, 0}, {4, 1}, {2, 0.2f}, {0, 1}});  // concave
    GameObject* rail = Make("rail", {10, 0});
    rail->AddComponent<EdgeCollider>()->SetPoints({{-2, 0}, {0, 1}, {2, 0}});
    EXPECT_NEAR(slope->GetComponent<Collider>()->bounds().max().y, 1.0f, 1e-4f);
    EXPECT_NEAR(rail->GetComponent<Collider>()->bounds().size().x, 4.0f, 1e-4f);
    EXPECT_NEAR(world->Raycast({2, 5}, {0, -1}, 10, ~0u)->point.y, 0.2f, 1e-3f) << "the notch is hollow";
    EXPECT_NEAR(world->Raycast({10, 5}, {0, -1}, 10, ~0u)->point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(world->Raycast({11, -5}, {0, 1}, 10, ~0u)->point.y, 0.5f, 1e-3f) << "solid from below too";
}

// A rounded box keeps its outline, and a radius too big for the box is held inside it.
TEST_F(QueryTest, RoundedBoxKeepsItsSizeAndRoundsItsCorners) {
    BoxCollider* box = Block("rounded", {0, 0}, 0, {2, 1});
    box->SetEdgeRadius(0.25f);
    BoxCollider* tiny = Block("tiny", {10, 0}, 0, {0.2f, 0.2f});
    // Far larger than the box's half side of 0.1; used as it stands it would swell the outline to
    // metres.
    tiny->SetEdgeRadius(5);
    Steps(1);
    EXPECT_NEAR(box->bounds().size().x, 2.0f, 0.02f);
    EXPECT_NEAR(box->bounds().size().y, 1.0f, 0.02f);
    EXPECT_LE(tiny->bounds().size().x, 0.21f);
    // Contacts see the whole outline: a ball comes to rest on the top, not on the core.
    RigidBody* ball = Ball({0, 2}, 0.1f);
    RigidBody* onTiny = Ball({10, 2}, 0.1f, "on tiny");
    Steps(120);
    // Top at 0.5 plus the ball's radius 0.1. Resting on a core shrunk by the 0.25 radius would
    // leave the ball near 0.35.
    EXPECT_NEAR(Pos(*ball).y, 0.6f, 0.03f);
    EXPECT_GT(Pos(*onTiny).y, 0.15f) << "still solid";
}

TEST_F(QueryTest, CompositeMergesItsChildrenIntoOneColliderWithOneBounds) {
    GameObject* area = Make("camera-bounds", {0, 0});
    auto* composite = area->AddComponent<CompositeCollider>();
    Make("left", {-5, 0}, &area->transform())->AddComponent<BoxCollider>()->SetSize({2, 2});
    Make("right", {5, 3}, &area->transform())->AddComponent<BoxCollider>()->SetSize({2, 2});
    EXPECT_EQ(area->GetComponent<CompositeCollider>(), composite);
    // The union of both children: x from -5 - 1 to 5 + 1, y from -1 to 3 + 1.
    const Bounds b = composite->bounds();
    EXPECT_NEAR(b.min().x, -6.0f, 1e-4f);
    EXPECT_NEAR(b.max().x, 6.0f, 1e-4f);
    EXPECT_NEAR(b.min().y, -1.0f, 1e-4f);
    EXPECT_NEAR(b.max().y, 4.0f, 1e-4f);
    EXPECT_EQ(NameOf(world->Raycast({-10, 0}, {1, 0}, 20, ~0u)), "camera-bounds") << "hits name the composite";
    // Child 1 is "right", the second one made. Moving it must refresh the merged shape without a
    // step: 8 + 1 = 9.
    area->transform().GetChild(1)->SetLocalPosition({8, 3, 0});
    EXPECT_NEAR(composite->bounds().max().x, 9.0f, 1e-4f);
}

TEST_F(QueryTest, DebugGeometryOutlinesCollidersJointsAndContacts) {
    Ground(0);  // 4 edges
    Ball({0, 0.5f});  // a circle and its spoke
    Block("zone", {5, 5})->SetTrigger(true);  // 4 edges
    Steps(3);
    const DebugGeometry& g = world->CollectDebugGeometry();
    EXPECT_EQ(g.segments.size(), 4u + 1u + 4u + 1u) << "plus one contact normal";
    ASSERT_EQ(g.circles.size(), 2u) << "the ball and its contact point";
    // Adding the radii avoids depending on which circle is listed first.
    EXPECT_NEAR(g.circles[0].radius + g.circles[1].radius, 0.5f + 0.04f, 1e-5f);
    EXPECT_EQ(world->CollectDebugGeometry().segments.size(), g.segments.size()) << "rebuilt, not appended";
}

}  // namespace
}  // namespace hk::test
