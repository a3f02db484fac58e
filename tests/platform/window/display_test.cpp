// The game's window: where it opens and what it remembers, and the renderer chosen for it.
// Window cases run on SDL's dummy video driver.

#include "platform/settings/settings_store.h"
#include "platform/window/display.h"
#include "platform/window/window_placement.h"
#include "platform/window/window_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hk::test {
namespace {

// Both rects are equal here, as on a desktop with no panels. The placement checks treat the second
// rect as the space a window may use.
DisplayArea Desktop(int w, int h) { return {{0, 0, w, h}, {0, 0, w, h}}; }

// Each expected size is the largest count of 16 by 9 pixel steps that fits in 80 percent of both
// sides, with the remainder split evenly. On 1366x768 the limits are 1092 and 614, which both hold
// 68 steps, so the window is 1088x612 at 139, 78. On 1280x800 the width allows only 64 steps, and
// the spare height makes the top margin 112.
TEST(WindowPlacement, OpensAtTheLargest16By9WithinEightyPercentCentred) {
    struct Case {
        int desktopW, desktopH;
        WindowRect want;
    };
    const Case cases[] = {
        {3840, 2160, {384, 216, 3072, 1728}}, {1920, 1080, {192, 108, 1536, 864}}, {1366, 768, {139, 78, 1088, 612}},
        {1280, 800, {128, 112, 1024, 576}},   {800, 600, {80, 120, 640, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWindow(Desktop(c.desktopW, c.desktopH)), c.want) << c.desktopW << "x" << c.desktopH;
    }
    // Centred in what the panels leave free, on a display that is not at the origin.
    const DisplayArea panelled{{1920, 0, 1366, 768}, {1920, 32, 1366, 736}};
    // Height is the limit here: 80 percent of 736 holds 65 steps of 9, so 1040x585. The area's own
    // origin must be added to the margins, or the window would open on another display or under
    // the panel.
    const WindowRect r = FitWindow(panelled);
    EXPECT_EQ(r.w * 9, r.h * 16);
    EXPECT_LE(r.w, 1366 * 8 / 10);
    EXPECT_LE(r.h, 736 * 8 / 10);
    EXPECT_EQ(r.x, 1920 + (1366 - r.w) / 2);
    EXPECT_EQ(r.y, 32 + (736 - r.h) / 2);
    EXPECT_EQ(FitWindow(Desktop(10, 5)).w, 16) << "never smaller than one step";
}

// A stored place survives only if it lies wholly inside one display's usable area. The rect at
// 1300 with width 400 ends at 1700 and so crosses the border at 1366; the one 1080 high fits the
// second display's bounds but not its usable 1050.
TEST(WindowPlacement, TheStoredPlaceIsRestoredOnlyWhereItStillFits) {
    const std::vector<DisplayArea> twoScreens = {Desktop(1366, 768), {{1366, 0, 1920, 1080}, {1366, 0, 1920, 1050}}};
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
        // A refused place is replaced by a fresh fit on the first display, not by the caller's
        // fallback. The fallback is used only when the display list is empty, as the last check
        // shows.
        if (!c.restored) {
            EXPECT_EQ(got, FitWindow(twoScreens.front())) << c.why;
        }
    }
    EXPECT_EQ(ChooseWindowRect({}, std::nullopt, fallback), fallback);
}

TEST(WindowPlacement, TheStoreKeepsThePlaceAndIgnoresAnEmptyOne) {
    SettingsStore settings{std::filesystem::path()};
    EXPECT_FALSE(LoadWindowRect(settings));
    SaveWindowRect(settings, {-40, 30, 800, 450});
    EXPECT_EQ(LoadWindowRect(settings), (WindowRect{-40, 30, 800, 450}));
    // Overwrites just the width under the key the saved rect uses, so this also pins the key's
    // name. One zero side is enough to make the whole place count as absent.
    settings.SetInt("WindowWidth", 0);
    EXPECT_FALSE(LoadWindowRect(settings));
}

// The Radeon name contains LLVM and the Intel one contains Mesa, so neither word alone may mark a
// renderer as software.
TEST(RendererChoice, SoftwareOpenGlIsToldFromAGpu) {
    EXPECT_TRUE(IsSoftwareGlRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(IsSoftwareGlRenderer("softpipe"));
    EXPECT_TRUE(IsSoftwareGlRenderer("Mesa DRI Software Rasterizer"));
    EXPECT_FALSE(IsSoftwareGlRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(IsSoftwareGlRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(IsSoftwareGlRenderer(""));
}

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    }
    // EXPECT is used because a gtest ASSERT cannot return from a function that has a result. The
    // fixture keeps ownership of the display, and a second call would replace it.
    Display& Open(const DisplayOptions& o) {
        display = std::make_unique<Display>(o);
        EXPECT_TRUE(display->ok());
        return *display;
    }
    SDL_Window* window() const { return display->sdlWindow(); }

    std::unique_ptr<Display> display;
};

TEST_F(GameWindow, OpensAtTheStoredPlaceAndKeepsWhereItIsMoved) {
    SettingsStore settings{std::filesystem::path()};
    DisplayOptions o;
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
    // The store is read straight after this call, so the frame start itself must save the moved
    // window. The position is then read back from SDL, so the check does not depend on the driver
    // placing the window at exactly 50, 60.
    display->BeginFrame();
    SDL_GetWindowPosition(window(), &x, &y);
    EXPECT_EQ(LoadWindowRect(settings), (WindowRect{x, y, 480, 270}));
}

TEST_F(GameWindow, OpensFittedToTheDesktopWithoutAStoredPlace) {
    SettingsStore settings{std::filesystem::path()};
    SaveWindowRect(settings, {-5000, -5000, 400, 225});  // on no display
    DisplayOptions o;
    o.fitToDesktop = true;
    o.windowStore = &settings;
    Open(o);
    const std::vector<DisplayArea> displays = ConnectedDisplays();
    ASSERT_FALSE(displays.empty());
    int w = 0, h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, FitWindow(displays.front()).w);
    EXPECT_EQ(h, FitWindow(displays.front()).h);
}

}  // namespace
}  // namespace hk::test
