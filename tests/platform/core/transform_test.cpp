/*
 * Checks how local and world poses relate along a chain of parents, and what changes or stays when
 * an object gets a new parent. Each test builds a small hierarchy in its own Engine, writes local
 * or world values on one object, and compares what another reports. The last test covers the side
 * effects of a new parent on scene and activity.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, WorldPoseFollowsTheParentChain) {
    Engine engine;
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = engine.CreateObject("child", &parent->transform());
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    parent->transform().SetLocalScale({2, 2, 1});
    child->transform().SetLocalPosition({1, 0, 0});

    // The child's point is scaled, turned, then moved: (1, 0, 0) doubles to (2, 0, 0), the quarter
    // turn makes it (0, 2, 0), and adding the parent's position gives (10, 2, 0).
    ExpectNear(child->transform().position(), {10, 2, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 1});
    ExpectNear(child->transform().right(), {0, 1, 0});
    ExpectNear(parent->transform().InverseTransformPoint({10, 2, 0}), {1, 0, 0});

    child->transform().SetPosition({10, -4, 3});
    // The same steps undone: subtracting the parent's position leaves (0, -4, 3), turning back
    // gives (-4, 0, 3), and halving x and y gives (-2, 0, 3).
    ExpectNear(child->transform().localPosition(), {-2, 0, 3});
}

TEST(Transform, HalfTurnAboutTheVerticalAxisMirrorsRight) {
    Engine engine;
    Transform& t = engine.CreateObject("t")->transform();
    t.SetLocalEulerAngles({0, 180, 0});
    ExpectNear(t.right(), {-1, 0, 0});
    ExpectNear(t.up(), {0, 1, 0});
    ExpectNear(t.localEulerAngles(), {0, 180, 0});
    t.SetLocalEulerAngles({0, 0, -2.5f});
    ExpectNear(t.localEulerAngles(), {0, 0, 357.5f});
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    Engine engine;
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    GameObject* item = engine.CreateObject("item", &a->transform());
    a->transform().SetLocalPosition({5, 5, 0});
    b->transform().SetLocalPosition({-3, 1, 0});
    b->transform().SetLocalEulerAngles({0, 0, 45});
    b->transform().SetLocalScale({0.5f, 0.5f, 1});
    item->transform().SetLocalPosition({1, 1, 0});
    const Vec3 before = item->transform().position();
    const Quat rotBefore = item->transform().rotation();

    ASSERT_TRUE(item->transform().SetParent(&b->transform()));
    ExpectNear(item->transform().position(), before);
    EXPECT_NEAR(glm::dot(item->transform().rotation(), rotBefore), 1.0f, 1e-5f);
    // The new parent halves x and y, so a world scale of 1 means the item's local scale there has
    // become 2.
    ExpectNear(item->transform().lossyScale(), {1, 1, 1});

    // The item hangs under b at this point, so putting b under the item would close a loop.
    EXPECT_FALSE(b->transform().SetParent(&item->transform())) << "no cycles";
    item->transform().SetParent(nullptr);
    ExpectNear(item->transform().localPosition(), before);
    EXPECT_EQ(b->transform().childCount(), 0);
}

TEST(Transform, ChangeStampSeesWritesToAncestors) {
    Engine engine;
    GameObject* a = engine.CreateObject("a");
    GameObject* c = engine.CreateObject("c", &a->transform());
    const uint64_t s0 = c->transform().changeStamp();
    a->transform().SetLocalPosition({1, 0, 0});
    const uint64_t s1 = c->transform().changeStamp();
    EXPECT_GT(s1, s0);
    EXPECT_EQ(c->transform().changeStamp(), s1) << "reading does not change it";
}

TEST(GameObject, ReparentingMovesSceneAndActivity) {
    Engine engine;
    engine.SetActiveScene(3);
    GameObject* level = engine.CreateObject("level");
    level->SetActive(false);
    // Scene 0 is made active again so that drop starts outside level's scene and the new parent
    // has something to change.
    engine.SetActiveScene(0);
    GameObject* drop = engine.CreateObject("drop");
    EXPECT_EQ(drop->scene(), 0);
    drop->transform().SetParent(&level->transform());
    EXPECT_EQ(drop->scene(), 3) << "parented into another scene's object, it belongs to that scene";
    EXPECT_FALSE(drop->activeInHierarchy());
    drop->SetLayer(40);
    EXPECT_EQ(drop->layer(), 0) << "layers outside 0..31 are refused";
}

}  // namespace
}  // namespace hk
