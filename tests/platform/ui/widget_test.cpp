/*
 * Runs buttons, holdable buttons, sliders and toggles against scripted pointers. A test changes
 * the pointer list, runs a frame so that the event system samples it, and then compares the
 * callbacks or the widget's state. Most button tests share one log string in which every callback
 * appends its button's name and event, so a single comparison covers which events fired, how often
 * and in what order.
 */
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

#include <string>

namespace hk::test {
namespace {

class WidgetTest : public UiFixture {
protected:
    // The callbacks keep the name as a bare pointer and read it whenever they fire, so it has to
    // outlive the button, as the string literals used here do.
    template <class B = Button>
    B* MakeButton(const char* name, Vec2 at) {
        GameObject* go = Element(name, at, {200, 100});
        auto* b = go->AddComponent<B>();
        b->onPointerDown.Add([this, name] { log += std::string(name) + ".down "; });
        b->onPointerUp.Add([this, name] { log += std::string(name) + ".up "; });
        b->onClick.Add([this, name] { log += std::string(name) + ".click "; });
        return b;
    }
    std::string log;
};

struct PressCase {
    const char* name;
    Vec2 press, release;  // canvas points; the button spans x -100..100, y -50..50
    const char* expected;
};

class ButtonPress : public WidgetTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, FiresDownUpAndClickOnReleaseOver) {
    MakeButton("b", {0, 0});
    for (bool touch : {true, false}) {
        log.clear();
        Press(7, GetParam().press, touch);
        Frame();
        Press(7, GetParam().release, touch);
        Frame();
        // The pointer stays in the list unpressed, as a hovering mouse does, while Release takes
        // it out altogether. Both count as letting go.
        Set(7, GetParam().release, false, touch);
        Frame();
        EXPECT_EQ(log, GetParam().expected) << (touch ? "touch" : "mouse");
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. Sliding off still gives the up to the button that took the press, but no
// click; a press begun outside gives it nothing.
INSTANTIATE_TEST_SUITE_P(Pointer, ButtonPress,
                         ::testing::Values(PressCase{"release_over", {0, 0}, {50, 0}, "b.down b.up b.click "},
                                           PressCase{"slide_off", {0, 0}, {300, 0}, "b.down b.up "},
                                           PressCase{"slide_on", {300, 0}, {0, 0}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, EachFingerHoldsItsOwnButton) {
    MakeButton("left", {-300, 0});
    MakeButton("right", {300, 0});
    Press(1, {-300, 0});
    Frame();
    Press(2, {300, 0});
    Frame();
    EXPECT_EQ(log, "left.down right.down ");
    // The finger simply vanishes from the samples, and that still ends in a click on the button it
    // was last over.
    Release(1);
    Frame();
    EXPECT_EQ(log, "left.down right.down left.up left.click ");
    Release(2);
    Frame();
    EXPECT_EQ(log, "left.down right.down left.up left.click right.up right.click ");
}

TEST_F(WidgetTest, ButtonsWorkAtTimeScaleZero) {
    MakeButton("resume", {0, 0});
    Time::SetTimeScale(0);
    Press(0, {0, 0}, false);
    // The frame itself still runs at scale 0, so the event system samples the pointers as usual;
    // this is what lets a button on a pause screen work.
    Frame();
    Release(0);
    Frame();
    Time::SetTimeScale(1);
    EXPECT_EQ(log, "resume.down resume.up resume.click ");
}

TEST_F(WidgetTest, BlockedOrNonInteractableButtonsTakeNoPress) {
    Button* b = MakeButton("b", {0, 0});
    // The cover is created later and so lies on top. It has an image but no button, which is
    // enough to take the press at the centre.
    GameObject* cover = Element("cover", {0, 0}, {50, 50});
    Press(1, {0, 0});
    Frame();
    Release(1);
    Frame();
    EXPECT_EQ(log, "") << "an image above the button swallows the press";

    cover->SetActive(false);
    b->SetInteractable(false);
    Press(1, {0, 0});
    Frame();
    Release(1);
    Frame();
    EXPECT_EQ(log, "");
}

TEST_F(WidgetTest, HoldableButtonCountsCurrentTouchesInsideItOnly) {
    auto* hold = MakeButton<HoldableButton>("walk", {0, 0});
    EXPECT_FALSE(hold->Pressed());
    Press(1, {-50, 0});
    Press(2, {50, 0});
    Frame();
    EXPECT_TRUE(hold->Pressed()) << "two fingers on one button";
    Release(1);
    Frame();
    EXPECT_TRUE(hold->Pressed());
    // The button reaches 100 units from its centre, so 150 is outside although the finger is still
    // down.
    Press(2, {150, 0});  // slides off
    Frame();
    EXPECT_FALSE(hold->Pressed()) << "a finger off the button stops counting at once";
    Release(2);
    Press(-1, {0, 0}, /*touch=*/false);
    Frame();
    EXPECT_FALSE(hold->Pressed()) << "the mouse does not count";
}

TEST_F(WidgetTest, HoldableButtonIsHeldFromTheFirstPointerOnItUntilTheLastLeaves) {
    auto* hold = MakeButton<HoldableButton>("walk", {0, 0});
    Press(1, {-50, 0});
    Frame();
    Press(2, {50, 0});
    Frame();
    EXPECT_EQ(log, "walk.down ") << "a second finger adds nothing";
    Release(1);
    Frame();
    // The click comes without an up here, because the up waits until no pointer is left on the
    // button.
    EXPECT_EQ(log, "walk.down walk.click ") << "still held by the other finger";
    EXPECT_TRUE(hold->held());
    Press(2, {150, 0});  // slides off
    Frame();
    EXPECT_EQ(log, "walk.down walk.click walk.up ") << "let go at once";
    EXPECT_FALSE(hold->held());
    // Coming back on while still pressed counts as a new hold, unlike a plain button, which
    // ignores a press that began elsewhere.
    Press(2, {0, 0});  // and back on
    Frame();
    EXPECT_EQ(log, "walk.down walk.click walk.up walk.down ");
    Release(2);
    Frame();
    log.clear();

    // held() and these callbacks accept any pointer, whereas Pressed() counts touches alone.
    Press(-1, {0, 0}, /*touch=*/false);
    Frame();
    Release(-1);
    Frame();
    EXPECT_EQ(log, "walk.down walk.up walk.click ") << "the mouse holds it too";
}

TEST_F(WidgetTest, SliderFollowsThePointerAndReportsDragEnd) {
    auto* slider = Element("volume", {0, 0}, {400, 40})->AddComponent<Slider>();
    GameObject* fill = Element("fill", {0, 0}, {0, 0}, &slider->transform());
    auto* fillRect = fill->GetComponent<RectTransform>();
    fillRect->Stretch();
    slider->fillRect = fillRect;
    std::vector<float> values;
    int dragEnds = 0;
    slider->onValueChanged.Add([&](float v) { values.push_back(v); });
    slider->onDragEnd.Add([&] { ++dragEnds; });

    Press(1, {-100, 0});  // a quarter across
    Frame();
    Press(1, {100, 0});
    Frame();
    // The value is the distance from the left edge over the width: (-100 + 200) / 400 = 0.25, then
    // 0.75, and here 2.75, cut to 1. The pointer is far outside the slider by now, yet the drag
    // still belongs to it.
    Press(1, {900, 0});  // beyond the end: clamped
    Frame();
    EXPECT_EQ(dragEnds, 0);
    Release(1);
    Frame();
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(dragEnds, 1);
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 1.0f);

    // The value is already 1, so this call reports nothing. The change to 0.5 adds the fourth
    // entry, and the silent one still moves the fill.
    slider->SetValue(1.0f);
    slider->SetValue(0.5f);
    slider->SetValueWithoutNotify(0.2f);
    EXPECT_EQ(values.size(), 4u) << "code fires the handler only on a real change";
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.2f);
}

TEST_F(WidgetTest, ToggleFlipsOnClickAndFiresOnlyOnChange) {
    GameObject* go = Element("milliseconds", {0, 0}, {100, 100});
    auto* toggle = go->AddComponent<Toggle>();
    GameObject* check = Element("check", {0, 0}, {50, 50}, &go->transform());
    toggle->graphic = check;
    // Sets a known starting state before the handler is added, so the next call with false is
    // certainly no change.
    toggle->SetIsOnWithoutNotify(false);
    std::vector<bool> changes;
    toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });

    toggle->SetIsOn(false);
    EXPECT_TRUE(changes.empty());
    toggle->SetIsOn(true);
    EXPECT_TRUE(check->activeSelf());
    // This point is inside the toggle, which reaches 50 units each way, but outside the check
    // mark's 25, so the press lands on the toggle's own image.
    Press(3, {40, 40});
    Frame();
    Release(3);
    Frame();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->activeSelf());
}

}  // namespace
}  // namespace hk::test
