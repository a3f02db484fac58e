/*
 * Checks how UI panels show and hide: by sliding, by scaling, by switching after a delay, and as a
 * group. Each test creates a bare panel, sets its fields, calls Show or Hide and runs a counted
 * number of 1/60 s frames. Which clock a panel follows matters: the sliding panel moves while the
 * time scale is 0, but the delayed switch of the base panel waits until game time runs again.
 */
#include "game/ui/base_screen_ui.h"
#include "game/ui/scale_in_ui.h"
#include "game/ui/ui_group.h"
#include "platform/core/engine.h"
#include "platform/tween/tween_service.h"

#include <gtest/gtest.h>
#include "support/fixed_frames.h"

namespace hk {
namespace {

// Holds only the engine; Make puts a panel of the wanted type on a new object of its own.
class Panels : public ::testing::Test {
protected:
    Panels() : engine(Config()) {}
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }
    template <class P>
    P* Make(const char* name) {
        return engine.CreateObject(name)->AddComponent<P>();
    }
    Engine engine;
};

TEST_F(Panels, ScreenPanelSlidesInFromItsHiddenPlaceWhilePaused) {
    auto* p = Make<BaseScreenUI>("hud");
    p->_originalPos = {0, -300, 0};
    p->Hide(true);
    EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_EQ(p->transform().localPosition(), Vec3(0, 700, 0));
    // With game time stopped, only a slide that runs on real time can get anywhere.
    Time::SetTimeScale(0);
    p->Show(false);
    EXPECT_TRUE(p->gameObject().activeSelf());
    engine.RunFrames(20);  // a third of the slide
    const float y = p->transform().localPosition().y;
    EXPECT_LT(y, 700);
    EXPECT_GT(y, -300);
    // 20 + 21 frames are about 0.683 s, just past the 0.66 s that the slide takes.
    engine.RunFrames(21);
    EXPECT_FLOAT_EQ(p->transform().localPosition().y, -300) << "0.66 s on real time";
}

TEST_F(Panels, ScreenPanelHiddenPlaceIgnoresZAndZeroTimesSnap) {
    auto* p = Make<BaseScreenUI>("side");
    // The hidden place is this direction times 700 with z dropped: -1 gives x = -700 and the 5 has
    // no effect. The shown place of (10, 20) is not added to it.
    p->_outPos = {-1, 0, 5};
    p->_transitionOutTime = 0;
    p->_transitionInTime = 0;
    p->_originalPos = {10, 20, 0};
    p->Hide(false);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "at once";
    EXPECT_EQ(p->transform().localPosition(), Vec3(-700, 0, 0));
    p->Show(false);
    EXPECT_EQ(p->transform().localPosition(), Vec3(10, 20, 0)) << "in the same call";
}

TEST_F(Panels, ShowDuringASlideOutEndsShown) {
    auto* p = Make<BaseScreenUI>("pause");
    p->Hide(false);
    engine.RunFrames(20);
    p->Show(false);
    // One second covers the rest of the old slide-out as well as the whole slide-in, so a
    // completion that was still pending would have hidden the panel by now.
    engine.RunFrames(60);
    EXPECT_TRUE(p->gameObject().activeSelf()) << "the slide-out's completion was cancelled";
    EXPECT_EQ(p->transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(Panels, BasePanelSwitchesThroughDelayedCallsOnGameTime) {
    auto* p = Make<BaseUI>("title");
    p->gameObject().SetActive(false);
    p->_transitionInDelay = 0.5f;
    Time::SetTimeScale(0);
    p->Show(true);
    // A full second of frames is twice the 0.5 s delay, yet none of it counts at time scale 0,
    // even for an instant Show.
    engine.RunFrames(60);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "a non-zero delay waits for game time";
    Time::SetTimeScale(1);
    // 31 frames are about 0.517 s of game time, just over the delay.
    engine.RunFrames(31);
    EXPECT_TRUE(p->gameObject().activeSelf());
}

TEST_F(Panels, ScalePanelAlwaysRestartsFromTinyAndHidesAtTheEnd) {
    auto* p = Make<ScaleInUI>("sold out");
    p->Show(false);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, ScaleInUI::MIN_SCALE);
    // 41 frames, about 0.683 s, are enough for the scaling to end, both here and for the hiding
    // below.
    engine.RunFrames(41);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 1);
    p->Show(false);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, ScaleInUI::MIN_SCALE) << "even when fully shown";
    p->Hide(false);
    engine.RunFrames(41);
    EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(p->transform().localScale().y, ScaleInUI::MIN_SCALE);
}

TEST_F(Panels, GroupShowsItselfAndMembersButHidesOnlyMembers) {
    auto* group = Make<UIGroup>("preview");
    auto* a = Make<ScaleInUI>("a");
    auto* b = Make<ScaleInUI>("b");
    group->_uis = {a, b};
    group->gameObject().SetActive(false);
    group->Show(true);
    EXPECT_TRUE(a->gameObject().activeSelf());
    // The members are active as soon as Show returns; the group's own object is checked after one
    // more frame.
    engine.RunFrame();
    EXPECT_TRUE(group->gameObject().activeSelf());
    group->Hide(true);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_TRUE(group->gameObject().activeSelf());
}

}  // namespace
}  // namespace hk
