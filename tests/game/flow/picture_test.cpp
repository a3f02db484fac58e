// The software renderer's fast path draws the game as SDL's own scaling does, within a small
// tolerance: the title, and the knight walking with the sword turned (a rotated sprite). Drawing
// only what changed gives the very picture that drawing every frame whole gives.

#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "platform/render/render_service.h"
#include "support/booted_game.h"
#include "support/headless_game.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hk {
namespace {

struct Difference {
    int largest = 0;       // over every channel of every pixel
    double beyond = 0;     // share of pixels off by more than the tolerance in some channel
};

Difference Compare(const SDL_Surface& a, const SDL_Surface& b, int tolerance) {
    Difference d;
    long off = 0;
    for (int y = 0; y < a.h; ++y) {
        const auto* pa = static_cast<const Uint8*>(a.pixels) + y * a.pitch;
        const auto* pb = static_cast<const Uint8*>(b.pixels) + y * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[x * 4 + c] - pb[x * 4 + c]));
            d.largest = std::max(d.largest, worst);
            if (worst > tolerance) ++off;
        }
    }
    d.beyond = static_cast<double>(off) / (static_cast<double>(a.w) * a.h);
    return d;
}

class Picture : public test::BootedGame {
protected:
    // The current state drawn twice, with the fast path and without it.
    void ExpectSameFrame(const std::string& name) {
        RenderService& render = session.render();
        render.SetDrawOnlyScreenshots(false);
        render.SetFastSoftwarePath(true);
        render.Render();
        SurfacePtr fast = render.CaptureFrame();
        render.SetFastSoftwarePath(false);
        render.Render();
        SurfacePtr plain = render.CaptureFrame();
        render.SetFastSoftwarePath(true);
        ASSERT_TRUE(fast && plain);
        ASSERT_EQ(fast->w, plain->w);
        ASSERT_EQ(fast->h, plain->h);
        if (const char* dir = std::getenv("HK_SCENARIO_SHOTS"); dir && *dir) {
            std::filesystem::create_directories(dir);
            IMG_SavePNG(fast.get(), (std::filesystem::path(dir) / (name + "_fast.png")).c_str());
            IMG_SavePNG(plain.get(), (std::filesystem::path(dir) / (name + "_plain.png")).c_str());
        }
        // Edges land within a pixel of SDL's own and filtering rounds a little differently.
        const Difference d = Compare(*fast, *plain, 24);
        if (std::getenv("HK_PICTURE_FIGURES"))
            std::printf("%s: largest %d, beyond 24: %.4f %%, beyond 4: %.4f %%\n", name.c_str(), d.largest,
                        d.beyond * 100, Compare(*fast, *plain, 4).beyond * 100);
        EXPECT_LT(d.beyond, 0.003) << name << ": " << d.beyond * 100 << " % of pixels differ by more than 24";
        const Difference close = Compare(*fast, *plain, 4);
        EXPECT_LT(close.beyond, 0.02) << name << ": " << close.beyond * 100 << " % of pixels differ by more than 4";
    }
};

TEST_F(Picture, TheFastSoftwarePathDrawsTheTitleAndTheGameAsBefore) {
    engine().RunFrames(72);
    ExpectSameFrame("title");
    Tap(KeyCode::Space);
    Frames(0.5);
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    session.input().Inject(InputEvent::KeyDown(KeyCode::LeftArrow));
    Frames(0.2);
    ExpectSameFrame("walking");
}

// Where two pictures differ: a box round every pixel that is not the same; empty when none.
SDL_Rect Differing(const SDL_Surface& a, const SDL_Surface& b) {
    int x0 = a.w, x1 = -1, y0 = a.h, y1 = -1;
    const size_t bytes = static_cast<size_t>(a.w) * 4;
    for (int y = 0; y < a.h; ++y) {
        const auto* pa = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a.pixels) + y * a.pitch);
        const auto* pb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b.pixels) + y * b.pitch);
        if (std::memcmp(pa, pb, bytes) == 0) continue;
        y0 = std::min(y0, y);
        y1 = y;
        for (int x = 0; x < a.w; ++x)
            if (pa[x] != pb[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
    }
    return y1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Every frame drawn only where it changed, then the same state drawn again whole: the two
// pictures are the same, pixel for pixel, on the still title, through the key that starts the
// run (the panels sliding) and over the first stage's committed crossing (the view scrolling,
// the knight stopping, the sword turning, prompts fading).
TEST(RetainedFrames, DrawingOnlyWhatChangedGivesTheWholeFramesPicture) {
    std::string error;
    std::optional<ReplayFile> replay = ReplayFile::Load(std::filesystem::path(HK_REPLAY_DIR) / "stage0_form0.txt", error);
    ASSERT_TRUE(replay) << error;
    AppSession session;
    ASSERT_TRUE(test::StartHeadlessGame(session, error)) << error;
    Engine& engine = session.engine();
    RenderService& render = session.render();
    engine.RunFrames(60);
    render.SetDrawOnlyScreenshots(false);
    size_t leastChanged = SIZE_MAX, frames = 0;
    const auto compare = [&](int count, const char* where) {
        for (int i = 0; i < count; ++i) {
            engine.RunFrame();
            ++frames;
            leastChanged = std::min(leastChanged, render.changedCells());
            SurfacePtr retained = render.CaptureFrame();
            render.Redraw(true);
            SurfacePtr whole = render.CaptureFrame();
            ASSERT_TRUE(retained && whole);
            ASSERT_EQ(retained->w, whole->w);
            ASSERT_EQ(retained->h, whole->h);
            const SDL_Rect off = Differing(*retained, *whole);
            if (off.w == 0) continue;
            if (const char* dir = std::getenv("HK_SCENARIO_SHOTS"); dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string name = "retained_" + std::to_string(frames);
                IMG_SavePNG(retained.get(), (std::filesystem::path(dir) / (name + ".png")).c_str());
                IMG_SavePNG(whole.get(), (std::filesystem::path(dir) / (name + "_whole.png")).c_str());
            }
            FAIL() << where << ", frame " << i << ": differs within x " << off.x << " + " << off.w << ", y " << off.y
                   << " + " << off.h;
        }
    };
    compare(20, "title");
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    compare(1, "key");
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    compare(30, "title leaving");
    // The crossing's first seconds (the whole of it passes too, but takes long under the sanitizers).
    const int crossing = std::min(static_cast<int>(replay->lastFrame()), 200);
    session.input().PlayReplay(std::move(*replay));
    compare(crossing, "crossing");
    EXPECT_LT(leastChanged, static_cast<size_t>(60 * 34 / 10)) << "the still title should change almost nothing";
}

}  // namespace
}  // namespace hk
