/*
 * Feeds key events through the input service into a running engine and watches the render
 * service's fullscreen state. F11 switches it on, Enter alone leaves it, and Alt with Enter
 * switches it off again.
 */
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"

#include <gtest/gtest.h>

#include <string>

namespace hk::test {
namespace {

TEST(FullscreenKeys, F11AndAltEnterToggleFullscreen) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    Engine engine;
    auto* input = engine.AddService(std::make_unique<InputService>(engine));
    RenderOptions o;
    o.width = 320;
    o.height = 180;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
    ASSERT_TRUE(rs->ok());

    input->Inject(InputEvent::KeyDown(KeyCode::F11));
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(rs->fullscreen());
    // Each key is released before the next case, so the frame that tests Enter has no other key
    // held down.
    input->Inject(InputEvent::KeyUp(KeyCode::F11));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(rs->fullscreen()) << "Enter alone does nothing";
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(rs->fullscreen());
}

}  // namespace
}  // namespace hk::test
