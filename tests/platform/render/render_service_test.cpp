// The frame as a whole: what the scene's sprites, labels and particles look like, tiles that meet,
// the letterboxed view, materials, the main camera, debug shapes, and a window without a GPU.

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "support/render_fixture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

// Positions are chosen to be worked out by hand: 50 pixels a unit with the world's origin at pixel
// (160, 90), so (x, y) lands at (160 + 50x, 90 - 50y). The red sprite at (-2, 0.8) is centred on
// (60, 50).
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
    // Centred on pixel (60, 140) and 100 pixels wide, the stretched child covers x 10..110. The
    // checks at 15 and 105 would miss an unscaled one, which covers only 35..85.
    parent->transform().SetLocalPosition({-2, -1, 0});
    parent->transform().SetLocalScale({2, 1, 1});
    AddSprite("stretched", {0, 0, 0}, SolidTexture(*rs, 10, 10, kWhite), 10, &parent->transform());

    // Sits at pixel (160, 140), away from the other objects, so the background must show there.
    AddSprite("hidden", {0, -1, 0}, SolidTexture(*rs, 10, 10, kRed), 10)->gameObject().SetActive(false);

    ParticleSettings ps;
    // Without speed, and living far longer than one frame, the particles stay on the emitter's own
    // spot, pixel (210, 140). At 0.4 units they are 20 pixels wide and reach up to y = 130.
    ps.startSpeed = 0;
    ps.lifetime = 10;
    ps.startSize = ps.endSize = 0.4f;
    ps.startColor = ps.endColor = Color::FromBytes(0, 255, 255);
    GameObject* sparks = engine.CreateObject("sparks");
    sparks->transform().SetPosition({1, -1, 0});
    auto* emitter = sparks->AddComponent<ParticleEmitter>(ps);
    // Emission is stopped first, so that only the five particles asked for by hand exist.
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
    // Kept for looking at when a check fails; the test does not depend on the file.
    IMG_SavePNG(f.get(), (fs::temp_directory_path() / "hk_render_scene.png").c_str());

    EXPECT_TRUE(Near(*f, 60, 50, kRed));
    EXPECT_TRUE(Near(*f, 100, 50, kBackground)) << "the red square ends at x = 85";
    EXPECT_TRUE(Near(*f, 135, 50, kGreen));
    // The mirrored picture is 2 units wide round x = 260, so 230 lies in its left half and 290 in
    // its right.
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
            // Adds 0 or 1 a pixel. The limits are loose because the glyphs' smoothed edges blend
            // with the background.
            white += p.r > 200 && p.g > 200 && p.b > 200;
            red += p.r > 200 && p.g < 60;
        }
    EXPECT_GT(white, 40);
    EXPECT_EQ(red, 0);
}

// Dark text on a dark backdrop reads only by its outline: a light rim round the glyphs, and the
// glyphs themselves still in their own colour over it.
TEST_F(RenderServiceTest, AnOutlinedLabelDrawsALightRimRoundDarkText) {
    // Left at the origin, its 4 x 1.6 unit rectangle covers pixels x 60..260 and y 50..130, the
    // area counted below.
    auto* label = engine.CreateObject("clock")->AddComponent<TextLabel>("0:07");
    label->SetRectSize({4, 1.6f});
    label->SetFontSize(1.2f);
    label->SetColor(Color::FromBytes(0, 0, 0));
    // Draws a new frame at each call, so a count shows the label as it is set at that moment. The
    // background's blue of 64 is neither light nor dark here, and only the glyphs and their rim
    // are counted.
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
    // Only half is asked for, as the rim may change pixels at the glyphs' edges; a rim drawn over
    // the text would leave far fewer.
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
        // The lower tile right of the middle is mirrored by a negative scale, so a joint between a
        // mirrored and a plain tile is checked too.
        if (x == 0) low->transform().SetLocalScale({-1, 1, 1});
    }
    for (int step = 0; step < 15; ++step) {
        // Each step moves the view by about 4.7 pixels across and 2.8 up, so the joints fall at
        // different fractions of a pixel.
        const float at = 0.071f * static_cast<float>(step);
        cam->transform().SetPosition({at, at * 0.6f, -10});
        SurfacePtr f = Frame();
        // Output y grows downwards, so the world's upper corner hi has the smaller y and gives the
        // first row.
        const Vec2 lo = rs->WorldToOutput(*cam, {-2, -1, 0}), hi = rs->WorldToOutput(*cam, {2, 1, 0});
        int gaps = 0;
        // Stays inside the block's outer edges, where background may rightly show, and inside the
        // frame. At the last step the left edge lies near -37, so the scan starts at 0.
        const int x0 = std::max(0, static_cast<int>(std::ceil(lo.x)) + 1), x1 = std::min(f->w, static_cast<int>(hi.x) - 1);
        const int y0 = std::max(0, static_cast<int>(std::ceil(hi.y)) + 1), y1 = std::min(f->h, static_cast<int>(lo.y) - 1);
        // One row through the middle of each tile row crosses the upright joints. The tolerance of
        // 0 catches even a faint blend with the background.
        for (int x = x0; x < x1; ++x)
            for (float wy : {-0.5f, 0.5f}) gaps += !Near(*f, x, static_cast<int>(rs->WorldToOutput(*cam, {0, wy, 0}).y), kRed, 0);
        // A column just right of the joint at x = 0 crosses the joint between the lower and upper
        // tiles.
        for (int y = y0; y < y1; ++y)
            gaps += !Near(*f, static_cast<int>(rs->WorldToOutput(*cam, {0.01f, 0, 0}).x), y, kRed, 0);
        EXPECT_EQ(gaps, 0) << "camera at " << at;
    }
}

TEST_F(RenderServiceTest, OtherShapesLetterboxTheSixteenByNineView) {
    Engine other;
    auto* square = AddHeadlessView(other, 400, 300);
    other.CreateObject("camera")->AddComponent<Camera>()->SetBackground(Color::FromBytes(0, 0, 64));
    // 400 pixels across make 225 high at 16:9. The 75 left over are split into bars, with 37.5
    // rounded down to 37 for the top.
    EXPECT_EQ(square->viewport(), (Rect{0, 37, 400, 225}));
    other.RunFrame(1.0 / 60);
    SurfacePtr f = square->CaptureFrame();
    EXPECT_TRUE(Near(*f, 200, 10, kBlack));
    EXPECT_TRUE(Near(*f, 200, 150, kBackground));
    EXPECT_TRUE(Near(*f, 200, 290, kBlack));
}

TEST_F(RenderServiceTest, SwappingTheMaterialChangesTheLook) {
    SpriteRenderer* sprite = AddSprite("bolt", {0, 0, 0}, SolidTexture(*rs, 10, 10, kWhite), 10);
    Renderer* renderer = sprite;  // level data holds the generic renderer
    auto deflected = std::make_shared<Material>();
    // The tint multiplies the sprite's white, which leaves the tint itself.
    deflected->tint = Color::FromBytes(0, 255, 255);
    renderer->SetMaterial(deflected);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kCyan));
    auto textured = std::make_shared<Material>();
    // A material with a texture takes the place of the sprite's own white picture.
    textured->texture = SolidTexture(*rs, 4, 4, kYellow);
    renderer->SetMaterial(textured);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kYellow));
    // Without a material the sprite shows its own texture and colour again. Half red over the
    // background (0, 0, 64) gives 255 / 2, about 128, and 64 / 2 = 32.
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
    // The first camera is still inactive and the second no longer marked, so there is no main
    // camera: callers must be ready for null.
    second->SetMain(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderServiceTest, DebugGeometryIsDrawnOnlyWhenSwitchedOnAndForOneFrame) {
    // Runs through the centre pixel (160, 90), so one sample tells whether it was drawn.
    rs->debugShapes().Line({-1, 0}, {1, 0}, Color::FromBytes(255, 0, 255));
    SurfacePtr off = Frame();
    EXPECT_TRUE(Near(*off, 160, 90, kBackground));
    rs->SetDebugDraw(true);
    // Submitted again for this frame. The frame after it gets no line and must show none, so a
    // shape meant to last has to be added every frame.
    rs->debugShapes().Line({-1, 0}, {1, 0}, Color::FromBytes(255, 0, 255));
    SurfacePtr on = Frame();
    EXPECT_TRUE(Near(*on, 160, 90, {255, 0, 255}));
    SurfacePtr next = Frame();
    EXPECT_TRUE(Near(*next, 160, 90, kBackground));
}

TEST(RenderServiceWindow, WindowedRunFallsBackToSoftwareWithoutAGpu) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // The outcome depends on the video driver: on a real display a GPU may well be found, so the
    // test runs only with SDL's dummy driver.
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
    // 320 x 180 is already 16:9, so the view fills the window without bars.
    EXPECT_EQ(rs->viewport(), (Rect{0, 0, 320, 180}));
}

}  // namespace
}  // namespace hk::test
