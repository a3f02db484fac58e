// Pictures of chosen frames: saved on their frame, over a regular file only and whole,
// and drawn even when a headless run draws nothing else.

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "support/render_fixture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

TEST_F(RenderServiceTest, RequestedScreenshotIsSavedOnItsFrame) {
    const fs::path path = fs::temp_directory_path() / "hk_render_frame2.png";
    fs::remove(path);
    AddSprite("red", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10);
    rs->screenshots().Request(2, path.string());
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(fs::exists(path));
    engine.RunFrame(1.0 / 60);
    ASSERT_TRUE(fs::exists(path));
    SurfacePtr saved(IMG_Load(path.c_str()));
    ASSERT_TRUE(saved);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(saved.get(), SDL_PIXELFORMAT_RGBA32, 0));
    EXPECT_EQ(rgba->w, 320);
    EXPECT_TRUE(Near(*rgba, 160, 90, kRed));
    EXPECT_TRUE(Near(*rgba, 5, 5, kBackground));
}

// A file is replaced at once (no temporary left beside it); a FIFO at the path is refused and
// stays as it is, neither replaced by a file of the same name nor waited on.
TEST_F(RenderServiceTest, ScreenshotsReplaceAFileWholeAndRefuseAFifo) {
    const fs::path dir = fs::temp_directory_path() / ("hk_shots_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "shot.png", pipe = dir / "pipe";
    std::ofstream(file) << "an older picture";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(rs->screenshots().Save(file.string()));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(rs->screenshots().Save(pipe.string()));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().back().second.find("it is a FIFO"), std::string::npos) << log.lines().back().second;
    }
    std::ifstream saved(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "no temporary left";
    fs::remove_all(dir);
}

TEST(RenderServiceHeadless, DrawingOnlyForScreenshotsStillDrawsTheRequestedFrame) {
    Engine engine;
    RenderOptions o;
    o.drawOnlyScreenshots = true;
    auto* rs = AddHeadlessView(engine, 160, 90, o);
    ASSERT_TRUE(rs->ok());
    engine.CreateObject("camera")->AddComponent<Camera>()->SetBackground(Color::FromBytes(0, 0, 64));
    const fs::path path = fs::temp_directory_path() / "hk_render_only_frame3.png";
    fs::remove(path);
    rs->screenshots().Request(3, path.string());
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 1) << "only the frame a screenshot asked for";
    ASSERT_TRUE(fs::exists(path));
    SurfacePtr saved(IMG_Load(path.c_str()));
    ASSERT_TRUE(saved);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(saved.get(), SDL_PIXELFORMAT_RGBA32, 0));
    EXPECT_TRUE(Near(*rgba, 80, 45, {0, 0, 64}));
}

}  // namespace
}  // namespace hk::test
