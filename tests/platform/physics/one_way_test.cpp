#include "physics_fixture.h"

#include "platform/physics/one_way_effector.h"

#include <algorithm>

namespace hk::test {
namespace {

class OneWayTest : public PhysicsTest {
protected:
    OneWayTest() {
        GameObject* go = Make("platform", {0, 3});
        platform = go->AddComponent<BoxCollider>();
        platform->SetSize({4, 0.2f});
        effector = go->AddComponent<OneWayEffector>();
    }
    /// Steps until `frames` have passed, recording the ball's height and vertical speed.
    void Track(RigidBody* ball, int frames) {
        for (int i = 0; i < frames; ++i) {
            Steps(1);
            heights.push_back(Pos(*ball).y);
            speeds.push_back(ball->velocity().y);
        }
    }
    /// Largest change of vertical speed in one step beyond what gravity explains.
    float LargestKick(size_t from, size_t to) const {
        float worst = 0;
        for (size_t i = from + 1; i < to && i < speeds.size(); ++i)
            worst = std::max(worst, std::fabs(speeds[i] - speeds[i - 1] + 9.81f * 0.02f));
        return worst;
    }

    BoxCollider* platform = nullptr;
    OneWayEffector* effector = nullptr;
    std::vector<float> heights, speeds;
};

TEST_F(OneWayTest, PassesFromBelowWithoutPoppingAndLandsOnTop) {
    RigidBody* ball = Ball({0, 1}, 0.25f);
    ball->SetVelocity({0, 9});
    Track(ball, 150);
    const auto top = std::max_element(heights.begin(), heights.end());
    EXPECT_GT(*top, 3.5f) << "went through";
    const size_t apex = static_cast<size_t>(top - heights.begin());
    EXPECT_LT(LargestKick(0, apex), 1e-3f) << "nothing pushed it on the way up";
    EXPECT_NEAR(heights.back(), 3.1f + 0.25f, 0.02f) << "held from above";
    EXPECT_NEAR(speeds.back(), 0.0f, 0.05f);
}

TEST_F(OneWayTest, ABodyStoppingHalfWayFallsBackOutBelow) {
    RigidBody* ball = Ball({0, 2.2f}, 0.25f);
    // Apex with the ball's centre inside the platform, nearer its top face (2.9 .. 3.1),
    // where a fresh look at the contact would push it up: v^2 = 2 g h.
    ball->SetVelocity({0, std::sqrt(2 * 9.81f * 0.85f)});
    Track(ball, 60);
    EXPECT_LT(heights.back(), 2.0f) << "not lifted onto the top";
    EXPECT_LT(LargestKick(0, speeds.size()), 1e-3f) << "no pop either way";
}

TEST_F(OneWayTest, PassesFromTheSide) {
    world->SetGravity({0, 0});
    RigidBody* ball = Ball({-4, 3}, 0.25f);
    ball->SetVelocity({6, 0});
    Steps(80);
    EXPECT_GT(Pos(*ball).x, 3.0f);
    EXPECT_NEAR(Pos(*ball).y, 3.0f, 1e-4f);
}

TEST_F(OneWayTest, SwitchedOffItIsSolidFromBelow) {
    effector->SetUseOneWay(false);
    EXPECT_FALSE(platform->usesOneWayEffector());
    RigidBody* ball = Ball({0, 1}, 0.25f);
    ball->SetVelocity({0, 9});
    Steps(150);
    EXPECT_LT(Pos(*ball).y, 3.0f);
}

TEST_F(OneWayTest, CodeCanAskWhetherAHitColliderIsOneWay) {
    EXPECT_TRUE(platform->usesOneWayEffector());
    auto hit = world->CircleCast({0, 5}, 0.25f, {0, -1}, 5, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider->usesOneWayEffector());
    effector->SetEnabled(false);
    EXPECT_FALSE(platform->usesOneWayEffector());
    EXPECT_FALSE(Ground(-5)->usesOneWayEffector());
}

// The drop-down: ignoring the pair lets a resting body fall through; restoring it later
// does not catch the body that is now below.
TEST_F(OneWayTest, DroppingThroughByIgnoringThePair) {
    RigidBody* ball = Ball({0, 3.35f}, 0.25f);
    Steps(20);
    ASSERT_NEAR(Pos(*ball).y, 3.35f, 0.02f);
    world->IgnoreCollision(*ball->gameObject().GetComponent<Collider>(), *platform);
    Steps(50);
    world->IgnoreCollision(*ball->gameObject().GetComponent<Collider>(), *platform, false);
    Track(ball, 10);
    EXPECT_LT(heights.back(), 2.5f);
    EXPECT_LT(LargestKick(0, speeds.size()), 1e-3f);
}

}  // namespace
}  // namespace hk::test
