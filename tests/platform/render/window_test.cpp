// The desktop window: where it opens, what it remembers, fullscreen keys, the letterbox after a
// size change and the frames it leaves undrawn. Window cases run on SDL's dummy video driver.

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/screen_layer.h"
#include "platform/render/window_placement.h"
#include "platform/render/window_setup.h"
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hk::test {
namespace {

// A display at the origin with no panels: its full bounds and its usable area are the same.
DisplayArea Desktop(int w, int h) { return {{0, 0, w, h}, {0, 0, w, h}}; }

TEST(WindowPlacement, OpensAtTheLargest16By9WithinEightyPercentCentred) {
    struct Case {
        int desktopW, desktopH;
        WindowRect want;
    };
    // Sizes grow in whole steps of 16 x 9. For 1366 x 768, 80% is about 1092 x 614, which holds 68
    // steps either way, so the window is 1088 x 612. Half of what is left over gives the corner:
    // (1366 - 1088) / 2 = 139 and (768 - 612) / 2 = 78. At 800 x 600 the width is the limit: 640
    // allows 40 steps although the height would allow 53.
    const Case cases[] = {
        {3840, 2160, {384, 216, 3072, 1728}}, {1920, 1080, {192, 108, 1536, 864}}, {1366, 768, {139, 78, 1088, 612}},
        {1280, 800, {128, 112, 1024, 576}},   {800, 600, {80, 120, 640, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWindow(Desktop(c.desktopW, c.desktopH)), c.want) << c.desktopW << "x" << c.desktopH;
    }
    // Centred in what the panels leave free, on a display that is not at the origin.
    const DisplayArea panelled{{1920, 0, 1366, 768}, {1920, 32, 1366, 736}};
    // The shape and the upper limits are checked rather than an exact size. The limits and the
    // centring use the usable area, so the height may be at most 588 of the 736 free rows, and the
    // offsets count from (1920, 32) instead of the origin.
    const WindowRect r = FitWindow(panelled);
    EXPECT_EQ(r.w * 9, r.h * 16);
    EXPECT_LE(r.w, 1366 * 8 / 10);
    EXPECT_LE(r.h, 736 * 8 / 10);
    EXPECT_EQ(r.x, 1920 + (1366 - r.w) / 2);
    EXPECT_EQ(r.y, 32 + (736 - r.h) / 2);
    // 80% of 10 x 5 is 8 x 4, too small for a single step, so the minimum wins even though it is
    // wider than the display.
    EXPECT_EQ(FitWindow(Desktop(10, 5)).w, 16) << "never smaller than one step";
}

TEST(WindowPlacement, TheStoredPlaceIsRestoredOnlyWhereItStillFits) {
    // The second display spans x 1366 to 3286 and has 1050 of its 1080 rows free. A stored place
    // counts only if it lies wholly inside the usable area of one display: 1500 + 1600 = 3100 and
    // 100 + 900 = 1000 pass, while a window from x 1300 to 1700 crosses the border at 1366 and
    // fails.
    const std::vector<DisplayArea> twoScreens = {Desktop(1366, 768), {{1366, 0, 1920, 1080}, {1366, 0, 1920, 1050}}};
    // A size that fitting could not produce, so a result shows which path it came from.
    const WindowRect fallback{0, 0, 1, 1};
    struct Case {
        WindowRect stored;
        bool restored;
        const char* why;
    };
    const Case cases[] = {
        {{100, 80, 1024, 576}, true, "on the first display"},
        {{1500, 100, 1600, 900}, true, "wholly on the second display"},
        {{-275, -116, 1920, 1080}, false, "partly off every display"},
        {{1300, 100, 400, 300}, false, "across two displays"},
        {{1366, 0, 1920, 1080}, false, "taller than the second display's usable area"},
        {{100, 100, 0, 600}, false, "no size"},
    };
    for (const Case& c : cases) {
        const WindowRect got = ChooseWindowRect(twoScreens, c.stored, fallback);
        EXPECT_EQ(got == c.stored, c.restored) << c.why;
        if (!c.restored) {
            // A rejected place leads to a fitted window on the first display, not to the fallback.
            EXPECT_EQ(got, FitWindow(twoScreens.front())) << c.why;
        }
    }
    // The fallback is what remains when there is no display to fit to.
    EXPECT_EQ(ChooseWindowRect({}, std::nullopt, fallback), fallback);
}

TEST(WindowPlacement, TheStoreKeepsThePlaceAndIgnoresAnEmptyOne) {
    SettingsStore settings{std::filesystem::path()};
    EXPECT_FALSE(LoadWindowRect(settings));
    // A negative corner is valid, since a display may lie left of or above the origin.
    SaveWindowRect(settings, {-40, 30, 800, 450});
    EXPECT_EQ(LoadWindowRect(settings), (WindowRect{-40, 30, 800, 450}));
    // One zero size makes the whole stored place count as absent, though the other values are
    // still there.
    settings.SetInt("WindowWidth", 0);
    EXPECT_FALSE(LoadWindowRect(settings));
}

TEST(RendererChoice, SoftwareOpenGlIsToldFromAGpu) {
    EXPECT_TRUE(IsSoftwareGlRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(IsSoftwareGlRenderer("softpipe"));
    EXPECT_TRUE(IsSoftwareGlRenderer("Mesa DRI Software Rasterizer"));
    // This GPU name mentions LLVM and the next one Mesa, so neither word alone may mark a renderer
    // as software.
    EXPECT_FALSE(IsSoftwareGlRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(IsSoftwareGlRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(IsSoftwareGlRenderer(""));
}

/// Draws one filled rectangle of a colour the test can change.
class Swatch : public ScreenLayer {
public:
    // The rectangle covers pixel (20, 20), which the still-frame test reads back.
    void DrawScreen(RenderService& rs) override { rs.FillRect({10, 10, 50, 50}, color); }
    Color color = Color::FromBytes(200, 0, 0);
};

class GameWindow : public ::testing::Test {
protected:
    // The skip returns from here and keeps the test body from running, so input is set whenever a
    // body runs.
    void SetUp() override {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
        input = engine.AddService(std::make_unique<InputService>(engine));
    }
    // Options left at the default width and not fitted to the desktop get a small 320 x 180
    // window; a test that sets either keeps its own values.
    RenderService* Open(RenderOptions o = {}) {
        if (o.width == RenderOptions{}.width && !o.fitToDesktop) {
            o.width = 320;
            o.height = 180;
        }
        rs = engine.AddService(std::make_unique<RenderService>(o));
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns a pointer.
        EXPECT_TRUE(rs->ok());
        return rs;
    }
    SDL_Window* window() const { return SDL_RenderGetWindow(rs->sdlRenderer()); }
    // Queues the event for the next frame to read. SDL copies it, so the local variable may go out
    // of scope.
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window());
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void Frame() { engine.RunFrame(1.0 / 60); }

    // The engine takes over the services; the two pointers below only borrow them.
    Engine engine;
    InputService* input = nullptr;
    RenderService* rs = nullptr;
};

TEST_F(GameWindow, AQuickAltEnterTogglesFullscreenFromThePressItself) {
    Open();
    // Alt goes down and up again around the Enter press, all before the frame reads input.
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyUp(KeyCode::LeftAlt));
    // Alt is already up when the frame ends, so looking at the keys held at that point would miss
    // the shortcut.
    Frame();
    EXPECT_TRUE(rs->fullscreen());

    // The system's own key event carries Alt in its modifiers, with no Alt key event around it.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window());
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    Frame();
    // The same shortcut a second time goes back to the window.
    EXPECT_FALSE(rs->fullscreen());
    // The same event is reused as the release, so that Return is up before the next case presses
    // it alone.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Frame();

    input->Inject(InputEvent::KeyDown(KeyCode::Return));
    Frame();
    EXPECT_FALSE(rs->fullscreen()) << "Enter alone";
    input->Inject(InputEvent::KeyUp(KeyCode::Return));
    input->Inject(InputEvent::KeyDown(KeyCode::LeftAlt));
    Frame();
    EXPECT_FALSE(rs->fullscreen()) << "Alt alone";
}

TEST_F(GameWindow, TheLetterboxFollowsTheWindowsSize) {
    Open();
    Frame();
    EXPECT_EQ(rs->viewport().w, 320);
    SDL_SetWindowSize(window(), 640, 480);
    Frame();
    const Rect v = rs->viewport();
    // A 16:9 picture 640 wide is 360 high, which leaves 120 rows of the 480, or 60 above and 60
    // below.
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 60);
    EXPECT_EQ(v.w, 640);
    EXPECT_EQ(v.h, 360);
    // At one pixel the height of a 16:9 picture is less than a whole pixel; the frame must still
    // run, and the viewport must not be wider than the window.
    SDL_SetWindowSize(window(), 1, 1);
    Frame();
    EXPECT_LE(rs->viewport().w, 1);
}

TEST_F(GameWindow, NothingIsDrawnWhileMinimised) {
    Open();
    Frame();
    const int64_t drawn = rs->framesDrawn();
    // Only the event is sent, the window itself is not minimised, so this tests the reaction to
    // the event.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(rs->framesDrawn(), drawn);
    EXPECT_EQ(rs->framesSkipped(), 3);
    // One frame before minimising and three during it: skipped frames still count in the game's
    // clock.
    EXPECT_EQ(engine.clock().frameCount, 4) << "the game itself runs on";
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    EXPECT_EQ(rs->framesDrawn(), drawn + 1);
}

TEST_F(GameWindow, OpensAtTheStoredPlaceAndKeepsWhereItIsMoved) {
    SettingsStore settings{std::filesystem::path()};
    RenderOptions o;
    o.fitToDesktop = true;
    o.windowStore = &settings;
    SaveWindowRect(settings, {20, 30, 400, 225});
    Open(o);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 225);
    SDL_SetWindowPosition(window(), 50, 60);
    SDL_SetWindowSize(window(), 480, 270);
    // The new place is compared after a frame has run, since that is when the window's events are
    // handled.
    Frame();
    // The position is read back from SDL instead of taking 50, 60 for granted, because a video
    // driver may place the window elsewhere.
    SDL_GetWindowPosition(window(), &x, &y);
    EXPECT_EQ(LoadWindowRect(settings), (WindowRect{x, y, 480, 270}));
}

TEST_F(GameWindow, OpensFittedToTheDesktopWithoutAStoredPlace) {
    SettingsStore settings{std::filesystem::path()};
    SaveWindowRect(settings, {-5000, -5000, 400, 225});  // on no display
    RenderOptions o;
    o.fitToDesktop = true;
    o.windowStore = &settings;
    Open(o);
    // The expected size comes from the displays SDL reports, so the test does not depend on a
    // particular desktop size.
    const std::vector<DisplayArea> displays = ConnectedDisplays();
    ASSERT_FALSE(displays.empty());
    int w = 0, h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, FitWindow(displays.front()).w);
    EXPECT_EQ(h, FitWindow(displays.front()).h);
}

// While time stands still only a frame that would look different is drawn.
TEST(StillFrames, AreNotDrawnAgainWhileTimeStandsStill) {
    Engine engine;
    RenderOptions o;
    o.headless = true;
    o.width = 160;
    o.height = 90;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
    auto* swatch = engine.CreateObject("swatch")->AddComponent<Swatch>();
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 2) << "frames are drawn while time runs";

    // From here on the scene does not change by itself, so each expected rise in the count has one
    // cause: the first still frame, the new colour, the screenshot, and time running again.
    Time::SetTimeScale(0);
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 3) << "the first still frame is drawn, the same ones after it are not";
    // This is a plain field write that notifies nobody, so the change has to be found from what
    // the frame would draw.
    swatch->color = Color::FromBytes(0, 200, 0);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 4) << "a change is drawn";
    SurfacePtr shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    // Pixel (20, 20), at four bytes a pixel; byte 1 is its green part.
    const auto* p = static_cast<const Uint8*>(shot->pixels) + 20 * shot->pitch + 20 * 4;
    EXPECT_EQ(p[1], 200) << "the picture kept is the last one drawn";
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("hk_still_" + std::to_string(::getpid()) + ".png");
    // Asks for the very next frame. Nothing in the scene has changed, so without the request it
    // would be skipped.
    rs->RequestScreenshot(engine.clock().frameCount + 1, path.string());
    engine.RunFrame(1.0 / 60);
    std::filesystem::remove(path);
    EXPECT_EQ(rs->framesDrawn(), 5) << "a screenshot's frame is always drawn";
    Time::SetTimeScale(1);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 6);
}

}  // namespace
}  // namespace hk::test
