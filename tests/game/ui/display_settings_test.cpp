// The display options on a real window (SDL's off-screen video driver gives one without a display).

#include "game/ui/display_settings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "platform/render/window_control.h"
#include "platform/settings/settings_store.h"
#include "platform/window/fullscreen_keys.h"
#include "platform/window/window_placement.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Gives each test an engine with a 640 x 360 window whose place is kept in the engine's own
// settings store, which lets a test read back what the window saved.
class DisplayOnAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        input = engine.AddService(std::make_unique<InputService>(engine));
        RenderOptions o;
        o.width = 640;
        o.height = 360;
        o.windowStore = &engine.settings();
        auto service = std::make_unique<RenderService>(o);
        // This has to come before the next statement, since moving service away leaves the pointer
        // empty and display() could no longer be reached through it.
        engine.AddService(std::make_unique<FullscreenKeys>(service->display()));
        render = engine.AddService(std::move(service));
        // A skip in SetUp also skips the test body, so the tests can use the window without
        // checking for it.
        if (!render->display().sdlWindow()) GTEST_SKIP() << "no window with this video driver";
    }

    void Frame() { engine.RunFrame(1.0 / 60); }

    Engine engine;
    InputService* input = nullptr;
    RenderService* render = nullptr;
};

TEST_F(DisplayOnAWindow, StoredOptionsApplyAtStartAndTheFullscreenKeyIsStored) {
    // Stored before the component exists, so fullscreen has to come from the store and not from a
    // later call.
    Settings().SetInt(DisplaySettings::FULLSCREEN_KEY, 1);
    DisplaySettings* display = engine.CreateObject("Display")->AddComponent<DisplaySettings>();
    Frame();
    EXPECT_TRUE(render->display().fullscreen());
    EXPECT_TRUE(display->_fullscreen);
    EXPECT_TRUE(display->_vsync);

    // F11 leaves fullscreen in the engine; the option follows and is stored.
    input->Inject(InputEvent::KeyDown(KeyCode::F11));
    Frame();
    Frame();
    EXPECT_FALSE(render->display().fullscreen());
    EXPECT_FALSE(display->_fullscreen);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Settings().GetInt(DisplaySettings::FULLSCREEN_KEY, -1), 0);
}

TEST_F(DisplayOnAWindow, AChosenSizeResizesTheWindowWhichKeepsIt) {
    DisplaySettings* display = engine.CreateObject("Display")->AddComponent<DisplaySettings>();
    Frame();
    // The next step is chosen from the current width, so 1280 x 720 is the right answer only when
    // starting from 640.
    ASSERT_EQ(WindowControl::Size().width, 640);
    display->NextWindowSize();  // the smallest size above 640 wide
    Frame();
    EXPECT_EQ(WindowControl::Size(), (WindowSize{1280, 720}));
    EXPECT_EQ(display->WindowSizeText(), "1280 x 720");
    const auto stored = LoadWindowRect(Settings());
    ASSERT_TRUE(stored.has_value()) << "kept as the window's place for the next run";
    EXPECT_EQ(stored->w, 1280);
    EXPECT_EQ(stored->h, 720);
}

}  // namespace
}  // namespace hk
