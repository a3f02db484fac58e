// When the on-screen controls show, and the one panel per game.

#include "game/player/mobile_controls_ui.h"

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// The touch flag and the control mode are static and outlive the engine, so the fixture puts them
// back; otherwise a forced mode or a seen touch would decide what the next test shows.
class MobileControls : public ::testing::Test {
protected:
    MobileControls() : engine(test::FixedFrames(1.0 / 60.0)) { MobileControlsUI::s_touchSeen = false; }
    ~MobileControls() override {
        MobileControlsUI::s_touchSeen = false;
        Application::SetTouchControls(Application::TouchControls::Auto);
    }
    // _panel is set only after AddComponent, so the batch delays the component's start until it
    // has a panel to hide.
    MobileControlsUI* Make(const char* name) {
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject(name);
        auto* ui = go->AddComponent<MobileControlsUI>();
        ui->_panel = engine.CreateObject("buttons", &go->transform());
        engine.EndCreationBatch();
        return ui;
    }
    Engine engine;
};

TEST_F(MobileControls, ShownWhenForcedOrOnceATouchCameUnlessForcedOff) {
    using Mode = Application::TouchControls;
    struct Case {
        Mode mode;
        bool touchSeen, shown;
    };
    // Auto follows the touch flag, On needs no touch, and Off wins even when a touch has been
    // seen.
    const Case cases[] = {{Mode::Auto, false, false}, {Mode::Auto, true, true}, {Mode::On, false, true},
                          {Mode::Off, true, false}};
    for (const Case& c : cases) {
        Application::SetTouchControls(c.mode);
        MobileControlsUI::s_touchSeen = c.touchSeen;
        EXPECT_EQ(MobileControlsUI::Wanted(), c.shown) << static_cast<int>(c.mode) << " " << c.touchSeen;
    }
    Application::SetTouchControls(Mode::Auto);
    MobileControlsUI::s_touchSeen = false;
    MobileControlsUI* ui = Make("panel");
    EXPECT_FALSE(ui->_panel->activeSelf()) << "hidden from creation on a desktop";
    MobileControlsUI::s_touchSeen = true;
    // The running component picks the flag up in its next frame; setting the flag alone does not
    // open the panel.
    engine.RunFrame();
    EXPECT_TRUE(ui->_panel->activeSelf());
}

TEST_F(MobileControls, ASecondPanelDestroysItself) {
    MobileControlsUI* first = Make("first");
    // Held through a Ref, since the component is gone after the frame and a raw pointer would
    // dangle.
    Ref<MobileControlsUI> second(Make("second"));
    engine.RunFrame();
    EXPECT_FALSE(second);
    EXPECT_EQ(MobileControlsUI::Instance.get(), first);
}

}  // namespace
}  // namespace hk
