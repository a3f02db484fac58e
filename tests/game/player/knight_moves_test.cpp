// The knight's four moves on the first level, played with held keys through the real level data
// at form 0: walk, get over a step, push across a gap with a running vault, climb a wall as high
// as the blade. Set HK_SCENARIO_SHOTS to a folder to keep a picture of each.

#include "game/flow/stage_manager.h"
#include "knight_fixture.h"
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

namespace hk::test {
namespace {

// The first level's ground is flat at y 0 with a 1-high step at x 0..2, a 2-wide gap at 6..8
// over a pit 1.5 deep, and a wall 1.25 high at 12..14.
constexpr float kStepTop = 1.0f;
constexpr float kWallTop = 1.25f;
constexpr float kHalfWidth = 0.4f;  // of the knight's box

class KnightMoves : public KnightScenario {
protected:
    /// Plays `seconds` and keeps the lowest the knight's feet came.
    void PlayWatchingTheFeet(double seconds) {
        for (int i = 0; i < FramesIn(seconds); ++i) {
            engine().RunFrame();
            lowest = std::min(lowest, Where().y);
        }
    }
    /// Standing on the top of a block from x0 to x1: the feet at its height, the box over it.
    bool StandsOn(float x0, float x1, float top) const {
        const Vec3 at = Where();
        return std::fabs(at.y - top) < 0.05f && at.x > x0 - kHalfWidth && at.x < x1 + kHalfWidth;
    }
    float lowest = 0;
};

TEST_F(KnightMoves, HoldingTheWalkKeyWalksFiveUnitsInTwoSecondsAndStopsOnRelease) {
    StandAt(-6);
    Hold(KeyCode::D, 2.0);
    Shot("walk");
    const float walked = Where().x + 6;
    EXPECT_GT(walked, 4.5f);
    EXPECT_LT(walked, 6.0f) << "at the walking pace, not flung";
    EXPECT_NEAR(Where().y, 0.0f, 0.05f) << "on the ground the whole way";
    EXPECT_TRUE(knight->_isGrounded());
    const float released = Where().x;
    Frames(1.0);
    EXPECT_LT(Where().x - released, 0.5f) << "idle friction stops it";
}

TEST_F(KnightMoves, WalkingIntoTheStepThenHoldingSwordRightVaultsOntoIt) {
    StandAt(-6);
    Hold(KeyCode::D, 2.5);
    ASSERT_NEAR(Where().x, -0.4f, 0.1f) << "walked up against the step";
    Hold(KeyCode::RightArrow, 1.3);
    Frames(2.0);
    Shot("step");
    EXPECT_TRUE(StandsOn(0, 2, kStepTop)) << Where().x << ", " << Where().y;
}

TEST_F(KnightMoves, ATooShortHoldDropsTheKnightBackBeforeTheStep) {
    StandAt(-6);
    Hold(KeyCode::D, 2.5);
    Hold(KeyCode::RightArrow, 0.4);  // the blade is still swinging over
    Frames(2.0);
    EXPECT_NEAR(Where().y, 0.0f, 0.05f);
    EXPECT_LT(Where().x, 0.0f);
}

TEST_F(KnightMoves, ARunningVaultPushesTheKnightAcrossTheGap) {
    StandAt(2.5);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    PlayWatchingTheFeet(1.0);
    session.input().Inject(InputEvent::KeyDown(KeyCode::RightArrow));
    PlayWatchingTheFeet(1.2);
    session.input().Inject(InputEvent::KeyUp(KeyCode::RightArrow));
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    PlayWatchingTheFeet(2.0);
    Shot("gap");
    EXPECT_GT(Where().x, 8.3f) << "on the far side";
    EXPECT_NEAR(Where().y, 0.0f, 0.05f);
    EXPECT_GT(lowest, -1.0f) << "never dropped into the pit";
}

TEST_F(KnightMoves, WalkingOffTheEdgeWithoutTheSwordDropsIntoThePit) {
    StandAt(2.5);
    Hold(KeyCode::D, 2.0);
    Frames(1.0);
    EXPECT_NEAR(Where().y, -1.0f, 0.05f);
    EXPECT_GT(Where().x, 6.0f);
    EXPECT_LT(Where().x, 8.0f);
}

TEST_F(KnightMoves, AgainstAWallAsHighAsTheBladeHoldingSwordRightClimbsIt) {
    StandAt(10);
    Hold(KeyCode::D, 1.5);
    ASSERT_NEAR(Where().x, 11.6f, 0.1f) << "walked up against the wall";
    Hold(KeyCode::RightArrow, 1.4);
    Frames(2.0);
    Shot("wall");
    EXPECT_TRUE(StandsOn(12, 14, kWallTop)) << Where().x << ", " << Where().y;
}

// The second stage's ledge (2) is within the form-1 blade's reach: the climb that works there with
// a grown sword fails with the form-0 blade. Held too long, the blade pulls the knight back off
// the edge, so the climb is a hold and a timely release.
TEST_F(KnightMoves, ALongerBladeReachesHigher) {
    ASSERT_NE(StageManager::Instance.get(), nullptr);
    StageManager::Instance->SetStage(1);
    for (int form : {0, 1}) {
        if (form == 1) sword->Grow();
        StandAt(38);
        Hold(KeyCode::D, 1.5);
        ASSERT_NEAR(Where().x, 39.6f, 0.1f) << "walked up against the ledge";
        Hold(KeyCode::RightArrow, 1.8);
        Frames(2.0);
        if (form == 1) Shot("ledge_form1");
        Hold(KeyCode::D, 0.5);  // a few steps further in
        Frames(0.5);
        EXPECT_EQ(StandsOn(40.4f, 43, 2.0f), form == 1)
            << "form " << form << " ended at " << Where().x << ", " << Where().y;
    }
}

TEST_F(KnightMoves, TheLongestBladeStandingUpStaysInView) {
    for (int i = 0; i < 4; ++i) sword->Grow();
    ASSERT_TRUE(sword->isLastForm());
    StandAt(-6);  // the sword comes back upright and the camera snaps to the knight
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    Shot("form4");
    const Vec3 eye = camera->transform().position();
    const Vec3 tip = sword->_end->transform().position();
    const float halfHeight = camera->size();
    EXPECT_GT(tip.y, Where().y + 4.2f) << "upright";
    EXPECT_LT(tip.y, eye.y + halfHeight);
    EXPECT_GT(Where().y, eye.y - halfHeight);
}

}  // namespace
}  // namespace hk::test
