// The software renderer's fast path draws the game as SDL's own scaling does, within a small
// tolerance: the title, and the knight walking with the sword turned (a rotated sprite).

#include "platform/render/render_service.h"
#include "support/booted_game.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace hk
