// The display options on a real window (SDL's off-screen video driver gives one without a display).

#include "game/ui/display_settings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "platform/render/window_control.h"
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

class DisplayOnAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        input = engine.AddService(std::make_unique<InputService>(engine));
        RenderOptions o;
        o.width = 640;
        o.height = 360;
        render = engine.AddService(std::make_unique<RenderService>(o));
        if (!render->sdlWindow()) GTEST_SKIP() << "no window with this video driver";
        DisplaySettings::s_windowSizeApplied = false;
    }
    void TearDown() override { DisplaySettings::s_windowSizeApplied = false; }

    DisplaySettings* Create() {
        return engine.CreateObject("Display")->AddComponent<DisplaySettings>();
    }

    Engine engine;
    InputService* input = nullptr;
    RenderService* render = nullptr;
};

TEST_F(DisplayOnAWindow, StoredOptionsApplyAtStartAndTheFullscreenKeyIsStored) {
    Settings().SetInt(DisplaySettings::FULLSCREEN_KEY, 1);
    Settings().SetInt(DisplaySettings::WINDOW_SIZE_KEY, 99);  // past the offered sizes: the largest
    DisplaySettings* display = Create();
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(render->fullscreen());
    EXPECT_TRUE(display->_fullscreen);
    EXPECT_EQ(display->_windowSize, static_cast<int>(WindowControl::SizeChoices().size()) - 1);

    // F11 leaves fullscreen in the engine; the option follows and is stored.
    input->Inject(InputEvent::KeyDown(KeyCode::F11));
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(render->fullscreen());
    EXPECT_FALSE(display->_fullscreen);
    EXPECT_EQ(Settings().GetInt(DisplaySettings::FULLSCREEN_KEY, -1), 0);

    display->NextWindowSize();  // wraps to the smallest
    EXPECT_EQ(display->_windowSize, 0);
    EXPECT_EQ(WindowControl::Size(), (WindowSize{1280, 720}));
    EXPECT_EQ(display->WindowSizeText(), "1280 x 720");
}

TEST_F(DisplayOnAWindow, TheWindowSizeIsAppliedOncePerProgram) {
    Settings().SetInt(DisplaySettings::WINDOW_SIZE_KEY, 0);
    GameObject::Destroy(&Create()->gameObject());
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(WindowControl::Size(), (WindowSize{1280, 720}));
    WindowControl::SetSize({800, 450});  // the player drags the window
    Create();  // a restart of the game
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(WindowControl::Size(), (WindowSize{800, 450}));
}

}  // namespace
}  // namespace hk
