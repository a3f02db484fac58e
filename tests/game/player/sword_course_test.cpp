// The sword course in level data: one station per form with a ledge as high as that form
// reliably climbs and a gap as wide as it reliably crosses. Each form plays its own station with
// the moves a player learns: blade laid behind with a short hold of the left key, walk at the
// wall and hold the right key until standing on top; run at the gap and hold the right key from
// the press point until landed. The form before fails the ledge, so the reach grows with the form.
// Set HK_SCENARIO_SHOTS to a folder to keep pictures of the form-4 climb.

#include "knight_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace hk::test {
namespace {

// The course's layout (tools/levels/make_levels.py): station k starts at x = 40 k, its ledge
// 6 wide at 8 units in, its gap at 24 units in, over a pit 2 deep.
constexpr float kStation = 40;
constexpr float kLedgeAt = 8, kLedgeTop = 6, kGapAt = 24;
constexpr float kLedges[] = {1.0f, 2.0f, 2.5f, 3.0f, 3.5f};
constexpr float kGaps[] = {2.0f, 2.75f, 3.25f, 3.5f, 4.0f};
// Where to press the sword key for each form's gap: this far short of the edge (the middle of
// the window of press points that work, longer blades need to start their swing earlier).
constexpr float kGapPress[] = {1.0f, 1.0f, 1.5f, 2.75f, 4.0f};
constexpr float kHalfWidth = 0.4f;  // of the knight's box

class SwordCourse : public KnightScenario {
protected:
    SwordCourse() { firstSceneName = "sword_course"; }

    void SetForm(int form) {
        while (sword->length() > form) sword->Shrink();
        while (sword->length() < form) sword->Grow();
    }

    /// At rest at `x` with the blade lying behind: a short hold of the left key lays it there.
    void PlaceWithBladeBehind(float x) {
        StandAt(x);
        Hold(KeyCode::LeftArrow, 0.3);
        Frames(1.5);
    }

    bool StandsOnTop(float x0, float top) const {
        const Vec3 at = Where();
        return knight->_isGrounded() && at.y > top - 0.1f && at.y < top + 0.6f && at.x > x0 - 0.3f &&
               at.x < x0 + kLedgeTop + kHalfWidth;
    }

    /// Walks at the ledge of `station`, holds sword-right from the wall until standing on its top
    /// for a tenth of a second (or 6 s), then walks on for half a second. True when on top.
    bool ClimbLedge(int station, const std::string& shots = "") {
        const float ledge = kStation * static_cast<float>(station) + kLedgeAt;
        const float top = kLedges[station];
        PlaceWithBladeBehind(ledge - kHalfWidth - 3);
        Press(KeyCode::D);
        for (int i = 0; i < FramesIn(2.5) && Where().x < ledge - kHalfWidth - 0.02f; ++i) engine().RunFrame();
        Press(KeyCode::RightArrow);
        int standing = 0, frame = 0;
        for (; frame < FramesIn(6) && standing < FramesIn(0.1); ++frame) {
            engine().RunFrame();
            standing = StandsOnTop(ledge, top) ? standing + 1 : 0;
            if (!shots.empty() && frame % 30 == 0) Shot(shots + "_" + std::to_string(frame / 30));
        }
        climbSeconds = static_cast<float>(frame) / 60.0f;
        Release(KeyCode::RightArrow);
        Frames(0.5);
        Release(KeyCode::D);
        Frames(1.0);
        if (!shots.empty()) Shot(shots + "_on_top");
        return StandsOnTop(ledge, top);
    }

    /// Runs at the gap of `station`, holds sword-right from its press point until landed on the
    /// far side (or 6 s), walk key down throughout. True when across without dropping in.
    bool CrossGap(int station) {
        const float edge = kStation * static_cast<float>(station) + kGapAt;
        const float farSide = edge + kGaps[station];
        const float press = kGapPress[station];
        PlaceWithBladeBehind(edge - press - 4);
        Press(KeyCode::D);
        float lowest = 0;
        auto step = [&] {
            engine().RunFrame();
            lowest = std::min(lowest, Where().y);
        };
        for (int i = 0; i < FramesIn(3) && Where().x < edge - press; ++i) step();
        Press(KeyCode::RightArrow);
        for (int i = 0; i < FramesIn(6) && lowest > -0.6f; ++i) {
            step();
            if (Where().x > farSide + 0.1f && Where().y > -0.1f && knight->_isGrounded()) break;
        }
        Release(KeyCode::RightArrow);
        for (int i = 0; i < FramesIn(1.5); ++i) step();
        Release(KeyCode::D);
        return lowest > -0.6f && Where().x > farSide && std::fabs(Where().y) < 0.1f && knight->_isGrounded();
    }

    void Press(KeyCode key) { session.input().Inject(InputEvent::KeyDown(key)); }
    void Release(KeyCode key) { session.input().Inject(InputEvent::KeyUp(key)); }

    void RunFormStation(int form) {
        SetForm(form);
        EXPECT_TRUE(ClimbLedge(form, form == 4 ? "course_form4_climb" : "")) << "form " << form << " on its "
            << kLedges[form] << " ledge ended at " << Where().x << ", " << Where().y;
        EXPECT_LT(climbSeconds, 6.0f) << "form " << form << " took that long";
        EXPECT_TRUE(CrossGap(form)) << "form " << form << " over its " << kGaps[form] << " gap ended at " << Where().x
                                    << ", " << Where().y;
        if (form == 0) return;
        SetForm(form - 1);
        EXPECT_FALSE(ClimbLedge(form)) << "form " << form - 1 << " climbed the form-" << form << " ledge";
    }

    float climbSeconds = 0;
};

TEST_F(SwordCourse, Form0ClimbsItsLedgeAndCrossesItsGap) { RunFormStation(0); }
TEST_F(SwordCourse, Form1ClimbsItsLedgeAndCrossesItsGapWhereForm0CannotClimb) { RunFormStation(1); }
TEST_F(SwordCourse, Form2ClimbsItsLedgeAndCrossesItsGapWhereForm1CannotClimb) { RunFormStation(2); }
TEST_F(SwordCourse, Form3ClimbsItsLedgeAndCrossesItsGapWhereForm2CannotClimb) { RunFormStation(3); }
TEST_F(SwordCourse, Form4ClimbsItsLedgeAndCrossesItsGapWhereForm3CannotClimb) { RunFormStation(4); }

// The blade's side, as the README teaches it: with the blade lying in front (as after a climb),
// a short hold of the left key, let go once the blade tips past upright, swings it behind without
// moving the knight, at every form.
TEST_F(SwordCourse, AShortHoldOfTheLeftKeyLaysTheBladeBehindWithoutMovingTheKnight) {
    for (int form = 0; form < 5; ++form) {
        SetForm(form);
        StandAt(-3);  // the blade comes back upright
        Hold(KeyCode::RightArrow, 0.3);
        Frames(1.5);
        const float x = Where().x;
        ASSERT_GT(sword->_end->transform().position().x, x) << "form " << form << ": the blade lies in front";
        Press(KeyCode::LeftArrow);
        int held = 0;
        for (; held < FramesIn(1.5) && sword->_end->transform().position().x > sword->transform().position().x; ++held)
            engine().RunFrame();
        Release(KeyCode::LeftArrow);
        EXPECT_LT(held, FramesIn(1.0)) << "form " << form << ": a short hold";
        Frames(1.5);
        EXPECT_LT(sword->_end->transform().position().x, Where().x) << "form " << form << ": behind";
        EXPECT_NEAR(Where().x, x, 0.3f) << "form " << form << ": the knight stayed put";
        EXPECT_TRUE(knight->_isGrounded()) << "form " << form;
    }
}

// One-way platforms sit on the Default layer, where the ground check looks: the knight dropped
// onto the course's plank stands on it and walks along it.
TEST_F(SwordCourse, TheKnightStandsAndWalksOnAOneWayPlank) {
    constexpr float kPlankTop = 2.35f;  // 4 wide from x -11 to -7
    StandAt(-10.5f, kPlankTop + 0.3f);
    EXPECT_TRUE(knight->_isGrounded());
    EXPECT_NEAR(Where().y, kPlankTop, 0.05f);
    Hold(KeyCode::D, 0.8);
    EXPECT_GT(Where().x, -9.5f) << "walked";
    EXPECT_NEAR(Where().y, kPlankTop, 0.05f) << "on the plank";
    // Met from below, it lets the knight through: put half through it, the knight drops to the
    // ground instead of being pushed up on top.
    StandAt(-9, 1.5f);
    EXPECT_NEAR(Where().y, 0.0f, 0.05f);
    EXPECT_TRUE(knight->_isGrounded());
}

}  // namespace
}  // namespace hk::test
