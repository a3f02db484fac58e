/*
 * Checks canvas layout, pointer hit tests and what really reaches the screen. Layout tests compare
 * output rectangles worked out from anchors, positions and scales, while drawing tests render a
 * frame, capture it and examine its pixels. Canvas units are based on a width of 1920 with y
 * pointing up, and output pixels have y pointing down. In the fixture's 960 x 540 view one unit is
 * therefore half a pixel.
 */
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "ui_fixture.h"

#include <SDL_image.h>

#include <array>
#include <filesystem>

namespace hk::test {
namespace {

struct ScaleCase {
    Rect viewport;
    float scale;
    Rect element;  // output rect of a 200 x 100 element centred at (100, 50) from the canvas centre
};

TEST(CanvasScale, ReferenceResolutionScalesToTheView) {
    // In the last case the scale is 400 / 1920 = 0.20833. The element's centre is at x = 200 + 100
    // * 0.20833 = 220.83, and taking off half its width of 41.67 gives 200. Vertically it is 37 +
    // 112.5 - 10.42 - 10.42 = 128.67, where the 37 is the viewport's own offset.
    const ScaleCase cases[] = {
        {{0, 0, 1920, 1080}, 1.0f, {960, 440, 200, 100}},
        {{0, 0, 960, 540}, 0.5f, {480, 220, 100, 50}},
        {{0, 37, 400, 225}, 400.0f / 1920, {200, 37 + 91.6667f, 41.6667f, 20.8333f}},
    };
    Engine engine;
    auto* canvas = engine.CreateObject("canvas")->AddComponent<Canvas>();
    GameObject* e = engine.CreateObject("e", &canvas->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 100};
    e->transform().SetLocalPosition({100, 50, 0});
    for (const ScaleCase& c : cases) {
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(c.viewport), c.scale);
        EXPECT_NEAR(canvas->Size(c.viewport).x, 1920, 1e-3);
        const Rect r = canvas->OutputRect(c.viewport, *e);
        EXPECT_NEAR(r.x, c.element.x, 1e-3);
        EXPECT_NEAR(r.y, c.element.y, 1e-3);
        EXPECT_NEAR(r.w, c.element.w, 1e-3);
        EXPECT_NEAR(r.h, c.element.h, 1e-3);
    }
}

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, AnchorsPivotAndStretchPlaceElements) {
    GameObject* corner = Element("corner", {0, 0}, {300, 150});
    auto* rt = corner->GetComponent<RectTransform>();
    // Anchors and pivot at (1, 1) pin the element's top right corner to that of the canvas. Its
    // 300 x 150 units are 150 x 75 pixels, so the left edge is at 960 - 150 = 810 and the top at
    // 0.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    GameObject* fill = Element("fill", {0, 0}, {0, 0}, &corner->transform());
    fill->GetComponent<RectTransform>()->Stretch();
    const Rect v = render->viewport();
    EXPECT_EQ(canvas->OutputRect(v, *corner), (Rect{810, 0, 150, 75}));
    EXPECT_EQ(canvas->OutputRect(v, *fill), (Rect{810, 0, 150, 75}));
}

TEST_F(CanvasTest, PanelsSlideByLocalPositionAndShrinkByScaleWithTheirChildren) {
    GameObject* panel = Element("panel", {0, 0}, {0, 0});
    panel->GetComponent<RectTransform>()->Stretch();
    GameObject* child = Element("child", {200, 0}, {100, 100}, &panel->transform());
    const Rect v = render->viewport();
    panel->transform().SetLocalPosition({0, 700, 0});
    EXPECT_EQ(canvas->OutputRect(v, *panel), (Rect{0, -350, 960, 540}));
    // The child's centre is at 480 + 100 = 580 across and 270 - 350 = -80 down. Half of its 50
    // pixels comes off both, giving 555 and -105.
    EXPECT_EQ(canvas->OutputRect(v, *child), (Rect{555, -105, 50, 50}));

    panel->transform().SetLocalPosition({0, 0, 0});
    // The scale applies to the child's offset as well as its size: 200 units become 0.02, so it
    // collapses onto the panel's centre, and its width becomes 100 * 0.0001 * 0.5 = 0.005 pixels.
    panel->transform().SetLocalScale({0.0001f, 0.0001f, 0.0001f});
    const Rect shrunk = canvas->OutputRect(v, *child);
    EXPECT_NEAR(shrunk.x, 480, 0.1);
    EXPECT_NEAR(shrunk.y, 270, 0.1);
    EXPECT_LT(shrunk.w, 0.01);
    EXPECT_EQ(ui->Raycast(Screen({200, 0})), nullptr) << "a shrunk panel is not hit where its child was";
}

TEST_F(CanvasTest, HitTestsFindTheTopmostActiveImage) {
    GameObject* back = Element("back", {0, 0}, {400, 400});
    GameObject* front = Element("front", {0, 0}, {200, 200});
    EXPECT_EQ(ui->Raycast(Screen({0, 0})), front) << "later siblings are on top";
    // The front image reaches 100 units from the centre and the back one 200, so 150 meets the
    // back alone and 300 misses both.
    EXPECT_EQ(ui->Raycast(Screen({150, 0})), back);
    EXPECT_EQ(ui->Raycast(Screen({300, 0})), nullptr);

    front->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(ui->Raycast(Screen({0, 0})), back) << "a non-target image lets pointers through";
    front->GetComponent<Image>()->SetRaycastTarget(true);
    front->SetActive(false);
    EXPECT_EQ(ui->Raycast(Screen({0, 0})), back) << "inactive elements are not hit";

    auto* top = engine.CreateObject("top canvas")->AddComponent<Canvas>();
    top->SetSortOrder(5);
    GameObject* overlay = Element("overlay", {0, 0}, {50, 50}, &top->transform());
    // Setting 1 here keeps this canvas below the other one's 5, so the small overlay is found
    // before the larger images.
    canvas->SetSortOrder(1);
    EXPECT_EQ(ui->Raycast(Screen({0, 0})), overlay) << "the higher sort order wins";
}

TEST_F(CanvasTest, ScreenUiCoversTheWorldAndTheOverlayCoversTheHud) {
    auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
    cam->SetBackground(Color::Black());
    Sprite s;
    s.texture = SolidTexture(*render, 1, 1, {255, 0, 0});
    s.rect = {0, 0, 1, 1};
    s.pixelsPerUnit = 0.1f;  // 10 units: covers the whole view
    engine.CreateObject("world")->AddComponent<SpriteRenderer>(s);

    // The HUD covers the left half of the canvas and the overlay the right half. Red from the
    // world at either sample point would mean that the interface was not drawn over it.
    Element("hud", {-480, 0}, {960, 1080}, nullptr, Color::FromBytes(0, 0, 255));
    GameObject* label = engine.CreateObject("hud label", &canvas->transform());
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<TextLabel>("HUD")->SetFontSize(120);
    auto* fader = engine.CreateObject("fader canvas")->AddComponent<Canvas>();
    fader->SetSortOrder(10);
    GameObject* overlay = Element("overlay", {480, 0}, {960, 1080}, &fader->transform(), Color::FromBytes(0, 255, 0));
    Frame();
    SurfacePtr f = render->CaptureFrame();
    IMG_SavePNG(f.get(), (std::filesystem::temp_directory_path() / "hk_ui_overlay.png").c_str());
    // Rows are found through the pitch, since a surface may pad them. The lambda captures f by
    // reference, so after the second capture it reads the new frame.
    const auto at = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(f->pixels) + y * f->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(100, 500), (std::array<int, 3>{0, 0, 255})) << "the HUD image is over the world";
    EXPECT_EQ(at(800, 500), (std::array<int, 3>{0, 255, 0})) << "the overlay covers world and HUD";
    // Counts text pixels over the blue HUD. High red rules out the HUD and high blue rules out the
    // red world, which leaves white.
    int white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 240; ++x) white += at(x, y)[0] > 200 && at(x, y)[2] > 200;
    EXPECT_GT(white, 200) << "the HUD label shows at the top left";

    overlay->GetComponent<RectTransform>()->Stretch();
    // The overlay was placed 480 units to the right. Without this reset the stretched rectangle
    // would stay shifted and miss the sample point on the left.
    overlay->transform().SetLocalPosition({0, 0, 0});
    Frame();
    f = render->CaptureFrame();
    EXPECT_EQ(at(100, 500), (std::array<int, 3>{0, 255, 0}));
}

// A label turned by its element's z rotation draws its line turned about the element's centre.
TEST_F(CanvasTest, ALabelTurnsWithItsElementsZRotation) {
    GameObject* go = engine.CreateObject("label", &canvas->transform());
    go->AddComponent<RectTransform>()->Stretch();
    auto* label = go->AddComponent<TextLabel>("HHHHHHHH");
    label->SetFontSize(80);
    label->SetAlignment(TextAlignment::Center);
    label->SetVerticalAlignment(TextVerticalAlignment::Middle);
    // Draws a frame and returns the inclusive left, top, right and bottom of its bright pixels.
    // The limits start inside out, so the first bright pixel sets them all.
    const auto inkBox = [&] {
        Frame();
        SurfacePtr f = render->CaptureFrame();
        int x0 = f->w, y0 = f->h, x1 = -1, y1 = -1;
        for (int y = 0; y < f->h; ++y)
            for (int x = 0; x < f->w; ++x)
                if (static_cast<const Uint8*>(f->pixels)[y * f->pitch + x * 4] > 128) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    const auto flat = inkBox();
    // Comparing proportions avoids depending on exact glyph sizes: width and height must swap
    // roles after the quarter turn.
    EXPECT_GT(flat[2] - flat[0], 3 * (flat[3] - flat[1])) << "one wide line";
    go->transform().SetLocalEulerAngles({0, 0, 90});
    const auto turned = inkBox();
    EXPECT_GT(turned[3] - turned[1], 3 * (turned[2] - turned[0])) << "stood on its end";
    EXPECT_NEAR((turned[0] + turned[2]) / 2, (flat[0] + flat[2]) / 2, 4) << "about the same centre";
    EXPECT_NEAR((turned[1] + turned[3]) / 2, (flat[1] + flat[3]) / 2, 4);
}

// What is drawn, not where the layout says it is: a panel that is only a transform (no
// rectangle of its own) slides, grows and fades every kind of widget below it.
TEST_F(CanvasTest, APanelWithoutItsOwnRectangleMovesScalesAndFadesWhatItDraws) {
    // An image without a sprite, one with a sprite and a text label each go through the same
    // sequence of move, shrink and fade.
    enum class Kind { Plain, Sprite, Label };
    Sprite white;
    white.texture = SolidTexture(*render, 1, 1, {255, 255, 255});
    white.rect = {0, 0, 1, 1};
    for (Kind kind : {Kind::Plain, Kind::Sprite, Kind::Label}) {
        SCOPED_TRACE(static_cast<int>(kind));
        GameObject* panel = engine.CreateObject("panel", &canvas->transform());
        GameObject* widget = engine.CreateObject("widget", &panel->transform());
        auto* rt = widget->AddComponent<RectTransform>();
        rt->sizeDelta = {400, 200};
        Image* image = nullptr;
        TextLabel* label = nullptr;
        if (kind == Kind::Label) {
            label = widget->AddComponent<TextLabel>("WWWW");
            label->SetFontSize(150);
            label->SetAlignment(TextAlignment::Center);
            label->SetVerticalAlignment(TextVerticalAlignment::Middle);
        } else {
            image = widget->AddComponent<Image>();
            if (kind == Kind::Sprite) image->SetSprite(white);
        }
        // Draws a frame and returns the box around the visible pixels together with the highest
        // red value. If nothing is visible the box keeps a width of 0, which the first assertion
        // relies on.
        const auto drawn = [&] {
            Frame();
            SurfacePtr f = render->CaptureFrame();
            Rect box{0, 0, 0, 0};
            int xMin = 1 << 20, yMin = 1 << 20, xMax = -1, yMax = -1, brightest = 0;
            for (int y = 0; y < f->h; ++y)
                for (int x = 0; x < f->w; ++x) {
                    const Uint8 v = static_cast<const Uint8*>(f->pixels)[y * f->pitch + x * 4];
                    brightest = std::max<int>(brightest, v);
                    // The limit is low so that a half-faded widget still counts, while the
                    // faintest edge pixels are ignored.
                    if (v < 40) continue;
                    xMin = std::min(xMin, x), yMin = std::min(yMin, y), xMax = std::max(xMax, x), yMax = std::max(yMax, y);
                }
            // The extremes are inclusive, so a single pixel has xMax equal to xMin and a width of
            // 1.
            if (xMax >= 0) box = {float(xMin), float(yMin), float(xMax - xMin + 1), float(yMax - yMin + 1)};
            return std::pair{box, brightest};
        };
        const auto [home, full] = drawn();
        ASSERT_GT(home.w, 0) << "drawn at all";
        EXPECT_NEAR(home.x + home.w / 2, 480, 3);

        panel->transform().SetLocalPosition({200, 300, 0});  // 100 px right, 150 px up
        const auto [moved, _m] = drawn();
        EXPECT_NEAR(moved.x - home.x, 100, 1.5);
        EXPECT_NEAR(moved.y - home.y, -150, 1.5);

        panel->transform().SetLocalPosition({0, 0, 0});
        panel->transform().SetLocalScale({0.5f, 0.5f, 1});  // about the view's centre
        const auto [shrunk, _s] = drawn();
        // For the 400 unit image, home is 200 pixels wide and 100 is expected, with a tolerance of
        // 3 + 200 * 0.03 = 9.
        EXPECT_NEAR(shrunk.w, home.w / 2, 3 + home.w * 0.03f);  // glyphs are hinted per size
        EXPECT_NEAR(shrunk.x + shrunk.w / 2, 480, 3);
        EXPECT_NEAR(shrunk.y + shrunk.h / 2, home.y + home.h / 2, 3);

        // Full size is restored first, so that the brightness is compared with the first drawing
        // under the same conditions.
        panel->transform().SetLocalScale({1, 1, 1});
        if (image) image->SetAlpha(0.5f);
        else label->SetAlpha(0.5f);
        const auto [faded, half] = drawn();
        // At full white, 255 / 2 is 127, so a peak from 115 to 139 passes.
        EXPECT_NEAR(half, full / 2, 12) << "the fade's alpha";
        GameObject::Destroy(panel);
        // Running a frame after the destroy clears the old widget away before the next kind is
        // measured, as its pixels would otherwise widen the new box.
        Frame();
    }
}

}  // namespace
}  // namespace hk::test
