// Textures loaded once per path (SVG too), and a headless run's cached pictures whose pixels wait
// for the first frame that draws them.

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "support/render_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding one green SVG of the given size, and headless options whose picture
// cache lives beside it.
struct CachedSvg {
    fs::path dir, svg;
    RenderOptions options;
    CachedSvg(const std::string& name, int width, int height)
        : dir(fs::temp_directory_path() / (name + std::to_string(::getpid()))), svg(dir / "picture.svg") {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
                           << height << "\"><rect width=\"" << width << "\" height=\"" << height
                           << "\" fill=\"#00ff00\"/></svg>";
        options.headless = true;
        options.width = 320;
        options.height = 180;
        options.rasterCacheDir = dir / "cache";
    }
    ~CachedSvg() { fs::remove_all(dir); }
};

TEST_F(RenderServiceTest, TexturesLoadOncePerPathIncludingSvg) {
    const fs::path svg = fs::temp_directory_path() / "hk_render_test.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="8">)"
                       << R"(<rect width="16" height="8" fill="#00ff00"/></svg>)";
    auto a = rs->textures().Load(svg.string());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 16);
    EXPECT_EQ(a->height(), 8);
    EXPECT_EQ(rs->textures().Load(svg.string()), a);

    const Sprite s = rs->textures().LoadSprite(svg.string(), Rect{0, 0, 8, 8}, {0.5f, 0}, 8);
    EXPECT_EQ(s.size(), Vec2(1, 1));
    AddSprite("svg", {0, 0, 0}, a, 8);  // 2 x 1 units: 100 x 50 pixels
    SurfacePtr f = Frame();
    EXPECT_TRUE(Near(*f, 160, 90, kGreen));

    ScopedLogCapture log;
    EXPECT_EQ(rs->textures().Load("/nonexistent/knight.png"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "knight.png"), 1);
}

// With a picture cache, a headless run's SVG pictures keep their size at once and their pixels
// only once a frame draws them; the first run rasterises and stores them.
TEST(RenderServiceHeadless, CachedPicturesLoadTheirPixelsWhenFirstDrawn) {
    const CachedSvg pic("hk_render_cache_", 16, 8);
    const fs::path& dir = pic.dir;
    const fs::path& svg = pic.svg;
    const RenderOptions& o = pic.options;
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        auto* rs = engine.AddService(std::make_unique<RenderService>(o));
        auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
        cam->SetSize(1.8f);
        std::shared_ptr<Texture> t = rs->textures().Load(svg.string());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 16);
        EXPECT_EQ(t->height(), 8);
        // The run that fills the cache keeps no pixels either until a frame draws them.
        EXPECT_FALSE(t->loaded()) << "run " << run;
        EXPECT_TRUE(fs::exists(dir / "cache")) << "run " << run;
        engine.CreateObject("svg")->AddComponent<SpriteRenderer>(WholeSprite(t, 8));
        engine.RunFrame(1.0 / 60);
        EXPECT_TRUE(t->loaded());
        SurfacePtr f = rs->CaptureFrame();
        EXPECT_TRUE(Near(*f, 160, 90, kGreen)) << "run " << run;
    }
}

// A big picture drawn only from its pre-scaled copies lets its own pixels go once copied, and
// reads them back from the cache when a copy at another size is due.
TEST(RenderServiceHeadless, BigCachedPicturesLetTheirPixelsGoOnceCopied) {
    const CachedSvg pic("hk_render_drop_", 1200, 1000);
    const fs::path& svg = pic.svg;
    const RenderOptions& o = pic.options;
    Engine engine;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
    auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
    cam->SetSize(1.8f);
    std::shared_ptr<Texture> t = rs->textures().Load(svg.string());
    ASSERT_TRUE(t);
    engine.CreateObject("backdrop")->AddComponent<SpriteRenderer>(WholeSprite(t, 1000));
    for (const float size : {1.8f, 1.5f}) {
        cam->SetSize(size);
        engine.RunFrame(1.0 / 60);  // a size just changed is drawn as it is, from the pixels
        engine.RunFrame(1.0 / 60);  // and once it holds, from a copy
        SurfacePtr f = rs->CaptureFrame();
        EXPECT_TRUE(Near(*f, 160, 90, kGreen)) << "camera size " << size;
        EXPECT_FALSE(t->loaded()) << "camera size " << size;
        EXPECT_TRUE(t->available());
    }
}

}  // namespace
}  // namespace hk::test
