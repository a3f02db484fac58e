// F11 and Alt+Enter switch the window to fullscreen and back, however the keys arrive.

#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/window/display.h"
#include "platform/window/fullscreen_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hk::test {
namespace {

class FullscreenKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
        input = engine.AddService(std::make_unique<InputService>(engine));
        DisplayOptions o;
        o.width = 320;
        o.height = 180;
        display = std::make_unique<Display>(o);
        ASSERT_TRUE(display->ok());
        engine.AddService(std::make_unique<FullscreenKeys>(*display));
    }
    SDL_Window* window() const { return display->sdlWindow(); }
    bool fullscreen() const { return display->fullscreen(); }
    void Frame() { engine.RunFrame(1.0 / 60); }

    std::unique_ptr<Display> display;  // outlives the engine's services
    Engine engine;
    InputService* input = nullptr;
};

TEST_F(FullscreenKeysTest, F11AndAltEnterToggleFullscreen) {
    input->Inject(InputEvent::KeyDown(KeyCode::F11));
    Frame();
    EXPECT_TRUE(fullscreen());
    input->Inject(InputEvent::KeyUp(KeyCode::F11));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    Frame();
    EXPECT_TRUE(fullscreen()) << "Enter alone does nothing";
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    Frame();
    EXPECT_FALSE(fullscreen());
}

TEST_F(FullscreenKeysTest, AQuickAltEnterTogglesFullscreenFromThePressItself) {
    // Alt goes down and up again around the Enter press, all before the frame reads input.
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyUp(KeyCode::LeftAlt));
    Frame();
    EXPECT_TRUE(fullscreen());

    // The system's own key event carries Alt in its modifiers, with no Alt key event around it.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window());
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_FALSE(fullscreen());
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Frame();

    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    Frame();
    EXPECT_FALSE(fullscreen()) << "Enter alone";
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    Frame();
    EXPECT_FALSE(fullscreen()) << "Alt alone";
}

}  // namespace
}  // namespace hk::test
