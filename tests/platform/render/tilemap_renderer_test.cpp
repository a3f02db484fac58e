// One component draws a whole tile layer: cells land on the grid, slices stand on their cell's
// bottom, mirrored cells flip, only the cells in view are visited, and a tint fades out cell by
// cell towards its edges.

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/tilemap_renderer.h"
#include "support/headless_view.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

AssetRef<Sprite> TileSprite(std::shared_ptr<Texture> t, float heightFraction) {
    Sprite s;
    s.rect = {0, 0, static_cast<float>(t->width()), t->height() * heightFraction};
    s.texture = std::move(t);
    s.pixelsPerUnit = 10;  // the textures are 10 pixels a unit
    return std::make_shared<Sprite>(std::move(s));
}

constexpr Rgb kBackground{0, 0, 64}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

class TilemapTest : public ::testing::Test {
protected:
    // 320 x 180 headless view, camera half-height 1.8 at the origin: 50 pixels a unit, the
    // world's origin at pixel (160, 90).
    void SetUp() override {
        rs = AddHeadlessView(engine, 320, 180);
        ASSERT_TRUE(rs->ok());
        camera = AddCamera(engine, 1.8f, Color::FromBytes(0, 0, 64));
        GameObject* go = engine.CreateObject("layer");
        map = go->AddComponent<TilemapRenderer>();
        const auto tex = SolidTexture(*rs, 10, 10, kRed, kGreen);
        map->SetTiles({TileSprite(tex, 1), TileSprite(SolidTexture(*rs, 10, 10, kWhite), 0.5f)});
    }
    SurfacePtr Frame() {
        engine.RunFrame(1.0 / 60);
        return rs->CaptureFrame();
    }
    Engine engine;
    RenderService* rs = nullptr;
    Camera* camera = nullptr;
    TilemapRenderer* map = nullptr;
};

TEST_F(TilemapTest, CellsLandOnTheGridSlicesStandOnTheirBottomAndMirroredCellsFlip) {
    // Three columns, two rows, bottom-left corner at (-2, -1): the top row is y 0..1.
    map->transform().SetPosition({-2, -1, 0});
    map->SetCells(3, 2, {1, 0, -1,  //
                         2, 1, 0});
    SurfacePtr f = Frame();
    ASSERT_TRUE(f);
    // Top row: cell (0, 0) spans x -2..-1 (pixels 60..110), y 0..1 (pixels 40..90), red then green.
    EXPECT_TRUE(Near(*f, 70, 65, kRed));
    EXPECT_TRUE(Near(*f, 100, 65, kGreen));
    EXPECT_TRUE(Near(*f, 135, 65, kBackground)) << "an empty cell";
    // The mirrored cell at x 0..1 shows green on its left.
    EXPECT_TRUE(Near(*f, 170, 65, kGreen));
    EXPECT_TRUE(Near(*f, 200, 65, kRed));
    // Bottom row, y -1..0 (pixels 90..140): the half-high slice fills the lower half only.
    EXPECT_TRUE(Near(*f, 85, 130, kWhite));
    EXPECT_TRUE(Near(*f, 85, 100, kBackground)) << "above the slice";
    EXPECT_TRUE(Near(*f, 120, 100, kRed));
    EXPECT_EQ(map->cellsDrawn(), 4);
}

TEST_F(TilemapTest, OnlyTheCellsInViewAreVisited) {
    // A 1000 x 20 strip of tiles; the view is 6.4 x 3.6 units.
    std::vector<int> cells(1000 * 20, 1);
    map->transform().SetPosition({-500, -10, 0});
    map->SetCells(1000, 20, std::move(cells));
    SurfacePtr f = Frame();
    EXPECT_TRUE(Near(*f, 30, 5, kRed)) << "x -2.6 is in the red half of its cell";
    EXPECT_GT(map->cellsDrawn(), 6 * 3);
    EXPECT_LT(map->cellsDrawn(), 10 * 7) << "a few cells of slack around the view, no more";
    // Beyond the grid's end nothing is visited.
    camera->transform().SetPosition({600, 0, 0});
    f = Frame();
    EXPECT_EQ(map->cellsDrawn(), 0);
    EXPECT_TRUE(Near(*f, 160, 90, kBackground));
}

TEST_F(TilemapTest, ATintFadesOutCellByCellTowardsItsEdges) {
    // One row of white tiles x -3..3, tinted half red at full strength, faded over 2 units
    // towards edges at -3 and 3: the cells whose centres lie 0.5, 1.5 and 2.5 inside.
    map->transform().SetPosition({-3, 0, 0});
    map->SetCells(6, 1, {2, 2, 2, 2, 2, 2});
    map->SetColor({1, 0.5f, 0.5f, 1});
    map->SetTintFade({-3, 3}, 2);
    EXPECT_FLOAT_EQ(map->TintAt(-2.5f).g, 0.875f);
    EXPECT_FLOAT_EQ(map->TintAt(-1.5f).g, 0.625f);
    EXPECT_FLOAT_EQ(map->TintAt(0.5f).g, 0.5f) << "inside the fade: the whole tint";
    EXPECT_FLOAT_EQ(map->TintAt(2.5f).g, 0.875f) << "the right edge alike";
    EXPECT_FLOAT_EQ(map->TintAt(-4).g, 1) << "at and past an edge: untinted";
    SurfacePtr f = Frame();
    ASSERT_TRUE(f);
    // The half-high slices fill y 0..0.5: pixels 65..90. Columns at x -2.5 and -0.5.
    EXPECT_TRUE(Near(*f, 35, 85, {255, 223, 223}));
    EXPECT_TRUE(Near(*f, 135, 85, {255, 128, 128}));
    map->SetTintFade({-3, 3}, 0);
    f = Frame();
    EXPECT_TRUE(Near(*f, 35, 85, {255, 128, 128})) << "no fade width: the tint throughout";
}

}  // namespace
}  // namespace hk::test
