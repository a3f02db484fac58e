// The render service on a desktop window: the letterbox after a size change and the frames it
// leaves undrawn. Window cases run on SDL's dummy video driver.

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/screen_layer.h"
#include "support/headless_view.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hk::test {
namespace {

/// Draws one filled rectangle of a colour the test can change.
class Swatch : public ScreenLayer {
public:
    // The colour is read at draw time, so a change the test makes shows in the next frame that is
    // drawn.
    void DrawScreen(RenderService& rs) override { rs.painter().FillRect({10, 10, 50, 50}, color); }
    // It starts red with a green byte of 0, so a 200 found there later can only come from the
    // changed colour.
    Color color = Color::FromBytes(200, 0, 0);
};

class GameWindow : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here, so under another driver the engine gets no service and the
    // test body does not run.
    void SetUp() override {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
        engine.AddService(std::make_unique<InputService>(engine));
    }
    RenderService* Open(RenderOptions o = {}) {
        // A width equal to the default counts as not chosen, and then the height is replaced along
        // with it. The small 16:9 size keeps the letterbox sums easy.
        if (o.width == RenderOptions{}.width && !o.fitToDesktop) {
            o.width = 320;
            o.height = 180;
        }
        rs = engine.AddService(std::make_unique<RenderService>(o));
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(rs->ok());
        return rs;
    }
    SDL_Window* window() const { return rs->display().sdlWindow(); }
    // Puts a made-up window event in SDL's queue, for the next Frame() to act on. It carries the
    // real window's id, so it reads as that window's own.
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window());
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void Frame() { engine.RunFrame(1.0 / 60); }

    Engine engine;
    RenderService* rs = nullptr;
};

TEST_F(GameWindow, TheLetterboxFollowsTheWindowsSize) {
    Open();
    Frame();
    EXPECT_EQ(rs->viewport().w, 320);
    SDL_SetWindowSize(window(), 640, 480);
    Frame();
    const Rect v = rs->viewport();
    EXPECT_EQ(v.x, 0);
    // Width allows a scale of 640 / 320 = 2 and height 480 / 180 = 2.67. The smaller one wins: the
    // picture is 640x360, and half of the 120 rows left over lie above it.
    EXPECT_EQ(v.y, 60);
    EXPECT_EQ(v.w, 640);
    EXPECT_EQ(v.h, 360);
    // At this size a 16:9 picture is less than a pixel high; the viewport must still not outgrow
    // the window.
    SDL_SetWindowSize(window(), 1, 1);
    Frame();
    EXPECT_LE(rs->viewport().w, 1);
}

TEST_F(GameWindow, NothingIsDrawnWhileMinimised) {
    Open();
    Frame();
    const int64_t drawn = rs->framesDrawn();
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(rs->framesDrawn(), drawn);
    EXPECT_EQ(rs->framesSkipped(), 3);
    // One frame before minimising plus three during it.
    EXPECT_EQ(engine.clock().frameCount, 4) << "the game itself runs on";
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    EXPECT_EQ(rs->framesDrawn(), drawn + 1);
}

// While time stands still only a frame that would look different is drawn.
TEST(StillFrames, AreNotDrawnAgainWhileTimeStandsStill) {
    Engine engine;
    auto* rs = AddHeadlessView(engine, 160, 90);
    auto* swatch = engine.CreateObject("swatch")->AddComponent<Swatch>();
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 2) << "frames are drawn while time runs";

    Time::SetTimeScale(0);
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 3) << "the first still frame is drawn, the same ones after it are not";
    swatch->color = Color::FromBytes(0, 200, 0);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 4) << "a change is drawn";
    SurfacePtr shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    // Steps down 20 rows by the pitch, as rows may be padded, then 20 pixels of 4 bytes: a point
    // inside the swatch. Byte 1 is green.
    const auto* p = static_cast<const Uint8*>(shot->pixels) + 20 * shot->pitch + 20 * 4;
    EXPECT_EQ(p[1], 200) << "the picture kept is the last one drawn";
    const auto path = std::filesystem::temp_directory_path() / ("hk_still_" + std::to_string(::getpid()) + ".png");
    // The request names the next frame to run. Nothing on screen changes in it, so only the
    // screenshot can cause the fifth draw.
    rs->screenshots().Request(engine.clock().frameCount + 1, path.string());
    engine.RunFrame(1.0 / 60);
    std::filesystem::remove(path);
    EXPECT_EQ(rs->framesDrawn(), 5) << "a screenshot's frame is always drawn";
    Time::SetTimeScale(1);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 6);
}

}  // namespace
}  // namespace hk::test
