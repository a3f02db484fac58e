#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_service.h"
#include "platform/render/screen_layer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// A solid texture, optionally with its right half in a second colour.
std::shared_ptr<Texture> SolidTexture(RenderService& rs, int w, int h, Rgb left, std::optional<Rgb> right = {}) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, Uint8(left.r), Uint8(left.g), Uint8(left.b), 255));
    if (right) {
        const SDL_Rect half{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s.get(), &half, SDL_MapRGBA(s->format, Uint8(right->r), Uint8(right->g), Uint8(right->b), 255));
    }
    return rs.textures().Create(s.get(), "solid");
}

Sprite WholeSprite(std::shared_ptr<Texture> t, float ppu) {
    Sprite s;
    s.rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    s.texture = std::move(t);
    s.pixelsPerUnit = ppu;
    return s;
}

Rgb PixelAt(const SDL_Surface& s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const SDL_Surface& s, int x, int y, Rgb want, int tolerance = 8) {
    const Rgb got = PixelAt(s, x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                         << got.b << ", expected " << want.r << "," << want.g << "," << want.b;
}

constexpr Rgb kBackground{0, 0, 64}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kWhite{255, 255, 255}, kCyan{0, 255, 255}, kBlack{0, 0, 0};

class RenderServiceTest : public ::testing::Test {
protected:
    // 320 x 180 headless view; camera half-height 1.8 gives 50 pixels per unit, origin at (160, 90).
    void SetUp() override {
        RenderOptions o;
        o.headless = true;
        o.width = 320;
        o.height = 180;
        rs = engine.AddService(std::make_unique<RenderService>(o));
        ASSERT_TRUE(rs->ok());
        auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
        cam->SetSize(1.8f);
        cam->SetBackground(Color::FromBytes(0, 0, 64));
    }
    SpriteRenderer* AddSprite(const char* name, Vec3 at, std::shared_ptr<Texture> t, float ppu, Transform* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent);
        go->transform().SetLocalPosition(at);
        return go->AddComponent<SpriteRenderer>(WholeSprite(std::move(t), ppu));
    }
    SurfacePtr Frame() {
        engine.RunFrame(1.0 / 60);
        return rs->CaptureFrame();
    }
    Engine engine;
    RenderService* rs = nullptr;
};

TEST_F(RenderServiceTest, SceneOfSpritesTextAndParticlesMatchesExpectedPixels) {
    AddSprite("red", {-2, 0.8f, 0}, SolidTexture(*rs, 10, 10, kRed), 10);

    // Order in layer beats creation: the earlier green one is drawn over the later blue one.
    AddSprite("green", {-0.5f, 0.8f, 0}, SolidTexture(*rs, 10, 10, kGreen), 10)->SetOrderInLayer(1);
    AddSprite("blue", {-0.5f, 0.8f, 0}, SolidTexture(*rs, 10, 10, kBlue), 10);

    // A half-turn about y mirrors: the red-left / yellow-right picture shows yellow on the left.
    AddSprite("mirrored", {2, 0.8f, 0}, SolidTexture(*rs, 20, 10, kRed, kYellow), 10)
        ->transform()
        .SetLocalEulerAngles({0, 180, 0});

    // A parent's scale stretches its child to 2 x 1 units, spanning x = -3..-1.
    GameObject* parent = engine.CreateObject("parent");
    parent->transform().SetLocalPosition({-2, -1, 0});
    parent->transform().SetLocalScale({2, 1, 1});
    AddSprite("stretched", {0, 0, 0}, SolidTexture(*rs, 10, 10, kWhite), 10, &parent->transform());

    AddSprite("hidden", {0, -1, 0}, SolidTexture(*rs, 10, 10, kRed), 10)->gameObject().SetActive(false);

    ParticleSettings ps;
    ps.startSpeed = 0;
    ps.lifetime = 10;
    ps.startSize = ps.endSize = 0.4f;
    ps.startColor = ps.endColor = Color::FromBytes(0, 255, 255);
    GameObject* sparks = engine.CreateObject("sparks");
    sparks->transform().SetPosition({1, -1, 0});
    auto* emitter = sparks->AddComponent<ParticleEmitter>(ps);
    emitter->SetEmitting(false);
    emitter->Emit(5);

    GameObject* textObject = engine.CreateObject("label");
    textObject->transform().SetPosition({2.2f, -1.2f, 0});
    auto* label = textObject->AddComponent<TextLabel>("<color=#FFFFFF>HH</color>");
    label->SetRectSize({1.6f, 0.8f});
    label->SetFontSize(0.6f);
    label->SetColor(Color::FromBytes(255, 0, 0));

    SurfacePtr f = Frame();
    ASSERT_TRUE(f);
    IMG_SavePNG(f.get(), (fs::temp_directory_path() / "hk_render_scene.png").c_str());

    EXPECT_TRUE(Near(*f, 60, 50, kRed));
    EXPECT_TRUE(Near(*f, 100, 50, kBackground)) << "the red square ends at x = 85";
    EXPECT_TRUE(Near(*f, 135, 50, kGreen));
    EXPECT_TRUE(Near(*f, 230, 50, kYellow));
    EXPECT_TRUE(Near(*f, 290, 50, kRed));
    EXPECT_TRUE(Near(*f, 15, 140, kWhite));
    EXPECT_TRUE(Near(*f, 105, 140, kWhite));
    EXPECT_TRUE(Near(*f, 5, 140, kBackground));
    EXPECT_TRUE(Near(*f, 160, 140, kBackground)) << "inactive objects are not drawn";
    EXPECT_TRUE(Near(*f, 210, 140, kCyan));
    EXPECT_TRUE(Near(*f, 210, 125, kBackground)) << "particles are 20 pixels wide";

    // The tag's white wins over the label's red inside the label's rectangle (x 230..310, y 130..170).
    int white = 0, red = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 230; x < 310; ++x) {
            const Rgb p = PixelAt(*f, x, y);
            white += p.r > 200 && p.g > 200 && p.b > 200;
            red += p.r > 200 && p.g < 60;
        }
    EXPECT_GT(white, 40);
    EXPECT_EQ(red, 0);
}

// Dark text on a dark backdrop reads only by its outline: a light rim round the glyphs, and the
// glyphs themselves still in their own colour over it.
TEST_F(RenderServiceTest, AnOutlinedLabelDrawsALightRimRoundDarkText) {
    auto* label = engine.CreateObject("clock")->AddComponent<TextLabel>("0:07");
    label->SetRectSize({4, 1.6f});
    label->SetFontSize(1.2f);
    label->SetColor(Color::FromBytes(0, 0, 0));
    const auto count = [&](bool light) {
        SurfacePtr f = Frame();
        int n = 0;
        for (int y = 50; y < 130; ++y)
            for (int x = 60; x < 260; ++x) {
                const Rgb p = PixelAt(*f, x, y);
                n += light ? p.r > 200 && p.g > 200 && p.b > 200 : p.r < 20 && p.g < 20 && p.b < 20;
            }
        return n;
    };
    EXPECT_EQ(count(true), 0) << "no rim without an outline colour";
    const int dark = count(false);
    ASSERT_GT(dark, 100);
    label->SetOutlineColor(Color::FromBytes(255, 255, 255));
    EXPECT_GT(count(true), 100) << "the rim";
    EXPECT_GT(count(false), dark / 2) << "the text is drawn over its rim";
}

// Tiles one unit wide, side by side and stacked (one mirrored), at a scale of pixels per unit
// that is not whole: at every camera position their edges meet with no background between.
TEST_F(RenderServiceTest, TilesJoinWithoutSeamsAtEveryCameraPosition) {
    Camera* cam = Camera::Main();
    cam->SetSize(1.37f);  // 65.7 pixels per unit
    const auto texture = SolidTexture(*rs, 10, 10, kRed);
    for (int x = -2; x < 2; ++x) {
        SpriteRenderer* low = AddSprite("tile", {x + 0.5f, -0.5f, 0}, texture, 10);
        AddSprite("tile", {x + 0.5f, 0.5f, 0}, texture, 10);
        if (x == 0) low->transform().SetLocalScale({-1, 1, 1});
    }
    for (int step = 0; step < 15; ++step) {
        const float at = 0.071f * static_cast<float>(step);
        cam->transform().SetPosition({at, at * 0.6f, -10});
        SurfacePtr f = Frame();
        const Vec2 lo = rs->WorldToOutput(*cam, {-2, -1, 0}), hi = rs->WorldToOutput(*cam, {2, 1, 0});
        int gaps = 0;
        const int x0 = std::max(0, static_cast<int>(std::ceil(lo.x)) + 1), x1 = std::min(f->w, static_cast<int>(hi.x) - 1);
        const int y0 = std::max(0, static_cast<int>(std::ceil(hi.y)) + 1), y1 = std::min(f->h, static_cast<int>(lo.y) - 1);
        for (int x = x0; x < x1; ++x)
            for (float wy : {-0.5f, 0.5f}) gaps += !Near(*f, x, static_cast<int>(rs->WorldToOutput(*cam, {0, wy, 0}).y), kRed, 0);
        for (int y = y0; y < y1; ++y)
            gaps += !Near(*f, static_cast<int>(rs->WorldToOutput(*cam, {0.01f, 0, 0}).x), y, kRed, 0);
        EXPECT_EQ(gaps, 0) << "camera at " << at;
    }
}

TEST_F(RenderServiceTest, OtherShapesLetterboxTheSixteenByNineView) {
    RenderOptions o;
    o.headless = true;
    o.width = 400;
    o.height = 300;
    Engine other;
    auto* square = other.AddService(std::make_unique<RenderService>(o));
    other.CreateObject("camera")->AddComponent<Camera>()->SetBackground(Color::FromBytes(0, 0, 64));
    EXPECT_EQ(square->viewport(), (Rect{0, 37, 400, 225}));
    other.RunFrame(1.0 / 60);
    SurfacePtr f = square->CaptureFrame();
    EXPECT_TRUE(Near(*f, 200, 10, kBlack));
    EXPECT_TRUE(Near(*f, 200, 150, kBackground));
    EXPECT_TRUE(Near(*f, 200, 290, kBlack));
}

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

// A file is replaced at once (no temporary left beside it); a pipe is written in place, not
// replaced by a file of the same name.
TEST_F(RenderServiceTest, ScreenshotsReplaceAFileWholeAndGoIntoAPipeAsItIs) {
    const fs::path dir = fs::temp_directory_path() / ("hk_shots_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "shot.png", pipe = dir / "pipe";
    std::ofstream(file) << "an older picture";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::string piped;
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        piped.assign(std::istreambuf_iterator<char>(in), {});
    });
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(rs->screenshots().Save(file.string()));
    EXPECT_TRUE(rs->screenshots().Save(pipe.string()));
    reader.join();
    const std::string png = "\x89PNG";
    std::ifstream saved(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(bytes.substr(0, 4), png);
    EXPECT_EQ(piped.substr(0, 4), png);
    EXPECT_EQ(piped, bytes) << "the same frame both ways";
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "no temporary left";
    fs::remove_all(dir);
}

TEST(RenderServiceHeadless, DrawingOnlyForScreenshotsStillDrawsTheRequestedFrame) {
    Engine engine;
    RenderOptions o;
    o.headless = true;
    o.width = 160;
    o.height = 90;
    o.drawOnlyScreenshots = true;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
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
    const fs::path dir = fs::temp_directory_path() / ("hk_render_cache_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path svg = dir / "green.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="8">)"
                       << R"(<rect width="16" height="8" fill="#00ff00"/></svg>)";
    RenderOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    o.rasterCacheDir = dir / "cache";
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
    fs::remove_all(dir);
}

TEST_F(RenderServiceTest, SwappingTheMaterialChangesTheLook) {
    SpriteRenderer* sprite = AddSprite("bolt", {0, 0, 0}, SolidTexture(*rs, 10, 10, kWhite), 10);
    Renderer* renderer = sprite;  // level data holds the generic renderer
    auto deflected = std::make_shared<Material>();
    deflected->tint = Color::FromBytes(0, 255, 255);
    renderer->SetMaterial(deflected);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kCyan));
    auto textured = std::make_shared<Material>();
    textured->texture = SolidTexture(*rs, 4, 4, kYellow);
    renderer->SetMaterial(textured);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kYellow));
    renderer->SetMaterial(nullptr);
    sprite->SetColor(Color::FromBytes(255, 0, 0));
    sprite->SetAlpha(0.5f);
    EXPECT_EQ(sprite->color(), Color::FromBytes(255, 0, 0).WithAlpha(0.5f)) << "alpha keeps the RGB";
    EXPECT_TRUE(Near(*Frame(), 160, 90, {128, 0, 32}));
}

TEST_F(RenderServiceTest, MainCameraIsTheOldestActiveOneMarkedMain) {
    Camera* first = Camera::Main();
    ASSERT_NE(first, nullptr);
    auto* second = engine.CreateObject("second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    second->SetMain(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderServiceTest, DebugGeometryIsDrawnOnlyWhenSwitchedOnAndForOneFrame) {
    rs->debugShapes().Line({-1, 0}, {1, 0}, Color::FromBytes(255, 0, 255));
    SurfacePtr off = Frame();
    EXPECT_TRUE(Near(*off, 160, 90, kBackground));
    rs->SetDebugDraw(true);
    rs->debugShapes().Line({-1, 0}, {1, 0}, Color::FromBytes(255, 0, 255));
    SurfacePtr on = Frame();
    EXPECT_TRUE(Near(*on, 160, 90, {255, 0, 255}));
    SurfacePtr next = Frame();
    EXPECT_TRUE(Near(*next, 160, 90, kBackground));
}

TEST_F(RenderServiceTest, ARendererSwitchedOffOrDestroyedIsNoLongerDrawn) {
    SpriteRenderer* red = AddSprite("red", {-1, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10);
    SpriteRenderer* green = AddSprite("green", {1, 0, 0}, SolidTexture(*rs, 10, 10, kGreen), 10);
    SurfacePtr both = Frame();
    EXPECT_TRUE(Near(*both, 110, 90, kRed));
    EXPECT_TRUE(Near(*both, 210, 90, kGreen));

    red->SetEnabled(false);
    green->gameObject().SetActive(false);
    SurfacePtr off = Frame();
    EXPECT_TRUE(Near(*off, 110, 90, kBackground)) << "disabled";
    EXPECT_TRUE(Near(*off, 210, 90, kBackground)) << "its object inactive";
    EXPECT_EQ(rs->drawList().rendererCount(), 0u);

    red->SetEnabled(true);
    green->gameObject().SetActive(true);
    GameObject::Destroy(&green->gameObject());
    Frame();
    SurfacePtr after = Frame();
    EXPECT_TRUE(Near(*after, 110, 90, kRed)) << "enabled again";
    EXPECT_TRUE(Near(*after, 210, 90, kBackground)) << "destroyed";
    EXPECT_EQ(rs->drawList().rendererCount(), 1u);
}

TEST_F(RenderServiceTest, AReparentedSpriteIsDrawnAtItsNewWorldPlace) {
    GameObject* left = engine.CreateObject("left");
    left->transform().SetLocalPosition({-2, 0, 0});
    GameObject* right = engine.CreateObject("right");
    right->transform().SetLocalPosition({2, 0, 0});
    SpriteRenderer* s = AddSprite("s", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10, &left->transform());
    EXPECT_TRUE(Near(*Frame(), 60, 90, kRed));

    s->transform().SetParent(&right->transform(), false);
    SurfacePtr moved = Frame();
    EXPECT_TRUE(Near(*moved, 60, 90, kBackground));
    EXPECT_TRUE(Near(*moved, 260, 90, kRed));

    // The new parent's own move carries the child along.
    right->transform().SetLocalPosition({1, 0, 0});
    SurfacePtr carried = Frame();
    EXPECT_TRUE(Near(*carried, 260, 90, kBackground));
    EXPECT_TRUE(Near(*carried, 210, 90, kRed));
}

TEST_F(RenderServiceTest, TheDrawOrderFollowsASortKeyChangedLater) {
    SpriteRenderer* red = AddSprite("red", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10);
    SpriteRenderer* blue = AddSprite("blue", {0, 0, 0}, SolidTexture(*rs, 10, 10, kBlue), 10);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue)) << "the later one covers";
    red->SetOrderInLayer(1);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed)) << "a higher order covers";
    blue->SetSortingLayer(1);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue)) << "a higher sorting layer beats any order";
    blue->SetSortingLayer(0);
    blue->SetOrderInLayer(2);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue));
    blue->SetOrderInLayer(0);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed));
}

// Owns the renderers below it and draws nothing itself.
class EmptyLayer : public ScreenLayer {
public:
    void DrawScreen(RenderService&) override {}
};

TEST_F(RenderServiceTest, ARendererBelowAScreenLayerIsLeftToItUntilMovedOut) {
    GameObject* ui = engine.CreateObject("ui");
    ui->AddComponent<EmptyLayer>();
    GameObject* panel = engine.CreateObject("panel", &ui->transform());
    SpriteRenderer* s = AddSprite("s", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10, &panel->transform());
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBackground));
    s->transform().SetParent(nullptr);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed));
    s->transform().SetParent(&panel->transform());
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBackground));
}

// Scaled, mirrored, faded, turned and partly transparent sprites over an opaque backdrop
// bigger than the view, partly under opaque ground, and outlined, tagged and faded text: the
// fast path's picture is SDL's own within a small tolerance.
TEST_F(RenderServiceTest, TheFastSoftwarePathDrawsWhatSdlDraws) {
    SurfacePtr gradient(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = static_cast<Uint8*>(gradient->pixels) + y * gradient->pitch + x * 4;
            p[0] = Uint8(x * 4);
            p[1] = Uint8(y * 4);
            p[2] = Uint8(255 - x * 2);
            p[3] = Uint8(x < 8 ? 0 : 255 - y);
        }
    std::shared_ptr<Texture> soft = rs->textures().Create(gradient.get(), "gradient");
    std::shared_ptr<Texture> backdrop = SolidTexture(*rs, 40, 24, kBlue, kYellow);
    EXPECT_TRUE(backdrop->opaque());
    EXPECT_FALSE(soft->opaque());
    AddSprite("backdrop", {0, 0, 0}, backdrop, 6);
    // A hill: clear above a sloping skyline, solid below it, hiding part of what is behind.
    SurfacePtr hill(SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            auto* p = static_cast<Uint8*>(hill->pixels) + y * hill->pitch + x * 4;
            const bool solid = y > 6 + x / 5;
            p[0] = 200;
            p[1] = 60;
            p[2] = Uint8(x * 6);
            p[3] = solid ? 255 : (y == 6 + x / 5 ? 128 : 0);
        }
    std::shared_ptr<Texture> hillTexture = rs->textures().Create(hill.get(), "hill");
    // Wider than the view: kept in tiles.
    AddSprite("far hill", {0.4f, 1.4f, 0}, hillTexture, 3);
    AddSprite("scaled", {-2, 0.5f, 0}, soft, 40);
    AddSprite("mirrored", {-0.5f, 0.5f, 0}, soft, 50)->transform().SetLocalEulerAngles({0, 180, 0});
    AddSprite("faded", {1, 0.5f, 0}, soft, 30)->SetAlpha(0.5f);
    AddSprite("turned", {2.2f, -0.5f, 0}, soft, 45)->transform().SetLocalEulerAngles({0, 0, 30});
    SpriteRenderer* tinted = AddSprite("tinted", {-1, -1, 0}, backdrop, 30);
    tinted->SetColor(Color::FromBytes(255, 128, 0, 200));
    AddSprite("tinted opaque", {-2.6f, -0.9f, 0}, backdrop, 40)->SetColor(Color::FromBytes(128, 255, 160));
    AddSprite("hill", {0, 0.2f, 0}, hillTexture, 8);
    // Opaque and across the whole view: what it covers of the others is not drawn at all.
    AddSprite("ground", {0, -1.4f, 0}, SolidTexture(*rs, 40, 6, kGreen), 6);
    const auto addLabel = [&](const char* text, Vec3 at, Color color, Color outline) {
        GameObject* go = engine.CreateObject("label");
        go->transform().SetPosition(at);
        auto* label = go->AddComponent<TextLabel>(text);
        label->SetRectSize({3, 0.6f});
        label->SetFontSize(0.5f);
        label->SetColor(color);
        label->SetOutlineColor(outline);
        label->SetOrderInLayer(2);
        return label;
    };
    // Untextured, so filled: half-clear dust over everything, and one opaque.
    ParticleSettings dust;
    dust.startSpeed = 0;
    dust.lifetime = 10;
    dust.startSize = dust.endSize = 0.6f;
    dust.startColor = dust.endColor = Color::FromBytes(250, 250, 230, 128);
    GameObject* dustObject = engine.CreateObject("dust");
    dustObject->transform().SetPosition({-0.4f, -0.6f, 0});
    auto* emitter = dustObject->AddComponent<ParticleEmitter>(dust);
    emitter->SetEmitting(false);
    emitter->SetOrderInLayer(1);
    emitter->Emit(3);
    dust.startColor = dust.endColor = Color::FromBytes(90, 20, 160);
    GameObject* solidObject = engine.CreateObject("solid dust");
    solidObject->transform().SetPosition({0.9f, -0.3f, 0});
    auto* solid = solidObject->AddComponent<ParticleEmitter>(dust);
    solid->SetEmitting(false);
    solid->Emit(1);
    addLabel("0:42 <color=#30C0FF>HP</color>", {-1.2f, 1.3f, 0}, Color::FromBytes(40, 30, 20),
             Color::FromBytes(250, 240, 220));
    addLabel("Faded 19", {1.5f, 1.3f, 0}, Color::FromBytes(255, 255, 255, 140), Color::FromBytes(20, 20, 90));
    addLabel("plain", {1.5f, -1.5f, 0}, Color::FromBytes(255, 220, 0), Color::Clear());

    Frame();
    rs->Render();
    SurfacePtr fast = rs->CaptureFrame();
    EXPECT_GT(rs->blitter().scaledCopyCount(), 0u);
    EXPECT_GT(rs->blitter().tintedGlyphCount(), 0u);
    rs->SetFastSoftwarePath(false);
    rs->Render();
    SurfacePtr plain = rs->CaptureFrame();
    rs->SetFastSoftwarePath(true);
    ASSERT_TRUE(fast && plain);
    IMG_SavePNG(fast.get(), (fs::temp_directory_path() / "hk_render_fast.png").c_str());
    IMG_SavePNG(plain.get(), (fs::temp_directory_path() / "hk_render_plain.png").c_str());
    int largest = 0;
    long beyond = 0;
    for (int y = 0; y < fast->h; ++y)
        for (int x = 0; x < fast->w; ++x) {
            const Rgb a = PixelAt(*fast, x, y), b = PixelAt(*plain, x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            largest = std::max(largest, d);
            if (d > 12) ++beyond;
        }
    // Only the turned sprite's edge pixels may land differently.
    EXPECT_LT(beyond, 200) << "largest difference " << largest;
}

TEST(RenderServiceWindow, WindowedRunFallsBackToSoftwareWithoutAGpu) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    Engine engine;
    RenderOptions o;
    o.width = 320;
    o.height = 180;
    auto* rs = engine.AddService(std::make_unique<RenderService>(o));
    ASSERT_TRUE(rs->ok());
    EXPECT_TRUE(rs->display().isSoftware());
    engine.CreateObject("camera")->AddComponent<Camera>()->SetBackground(Color::FromBytes(0, 0, 64));
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(rs->framesDrawn(), 1);
    EXPECT_EQ(rs->viewport(), (Rect{0, 0, 320, 180}));
}

}  // namespace
}  // namespace hk::test
