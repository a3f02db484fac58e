// Footsteps by what the ground is made of, and the blade's scrape only under load: the surfaces
// of a small tile map, then the real level with the knight walking.

#include "game/audio/blade_scrape.h"
#include "game/audio/footsteps.h"
#include "game/audio/ground_surface.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/render/tilemap_renderer.h"
#include "support/booted_game.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

using Kind = GroundSurface::Kind;

TEST(GroundSurfaceTest, EachTileOfAMapSaysWhatItIsMadeOf) {
    Engine engine;
    GameObject* map = engine.CreateObject("map");
    map->transform().SetPosition({10, -2, 0});
    // Two rows, top first: stone on the left, earth under grass on the right; one cell empty.
    auto* tiles = map->AddComponent<TilemapRenderer>();
    tiles->SetCells(4, 2, {2, 2, 0, 1, 2, 2, 1, 1});
    auto* surface = map->AddComponent<GroundSurface>();
    surface->_tileSurfaces = {Kind::Grass, Kind::Stone};
    GameObject* solid = engine.CreateObject("solid", &map->transform());
    auto* collider = solid->AddComponent<BoxCollider>();
    struct Case {
        float x, y;
        Kind kind;
    };
    // A foot stands on a cell's top edge: the row top is at y = 0, the lower row's at y = -1.
    for (const Case c : {Case{10.5f, 0, Kind::Stone}, {11.9f, 0, Kind::Stone}, {13.2f, 0, Kind::Grass},
                         {12.5f, 0, Kind::Grass}, {12.5f, -1, Kind::Grass}, {10.2f, -1, Kind::Stone}})
        EXPECT_EQ(GroundSurface::Under(*collider, {c.x, c.y}), c.kind) << c.x << ", " << c.y;
    EXPECT_EQ(GroundSurface::Under(*collider, {12.5f, 0.5f}), Kind::Grass) << "an empty cell: the map's own surface";

    GameObject* plank = engine.CreateObject("plank");
    plank->AddComponent<GroundSurface>()->_surface = Kind::Wood;
    EXPECT_EQ(GroundSurface::Under(*plank->AddComponent<BoxCollider>(), {0, 0}), Kind::Wood);
    EXPECT_EQ(GroundSurface::Under(*engine.CreateObject("bare")->AddComponent<BoxCollider>(), {0, 0}), Kind::Grass)
        << "ground that says nothing is grass";
}

class Walk : public test::BootedGame {
protected:
    void SetUp() override {
        BootedGame::SetUp();
        Frames(1.2);
        Tap(KeyCode::Space);
        Frames(1.0);
        knight = PlayerController::Instance ? PlayerController::Instance->_playerActor.get() : nullptr;
        ASSERT_NE(knight, nullptr);
        steps = knight->gameObject().GetComponent<Footsteps>();
        ASSERT_NE(steps, nullptr) << "the knight has footsteps";
        for (const auto& object : engine().objects())
            if (auto* s = object->GetComponent<BladeScrape>()) scrape = s;
        ASSERT_NE(scrape, nullptr) << "the blade scrapes";
    }
    PlayerActor* knight = nullptr;
    Footsteps* steps = nullptr;
    BladeScrape* scrape = nullptr;
};

TEST_F(Walk, StepsSoundOfTheGroundAndTheBladeOnlyScrapesUnderLoad) {
    // Standing still, the blade at rest: nothing.
    Frames(1.0);
    EXPECT_EQ(steps->steps(), 0) << "no step before walking";
    EXPECT_EQ(scrape->scrapes(), 0);
    // Walking on the meadow: a step about each stride, on grass, and still no scrape.
    Hold(KeyCode::D, 2.0);
    EXPECT_GE(steps->steps(), 4);
    EXPECT_LE(steps->steps(), 14);
    EXPECT_EQ(steps->lastSurface(), Kind::Grass);
    EXPECT_EQ(scrape->scrapes(), 0) << "the blade carried, not driven along the ground";

    // On a plank of the level: wood.
    const GroundSurface* plank = nullptr;
    for (const auto& object : engine().objects())
        if (const auto* s = object->GetComponent<GroundSurface>(); s && s->_surface == Kind::Wood && object->GetComponent<BoxCollider>())
            plank = s;
    ASSERT_NE(plank, nullptr) << "the level has a plank";
    const Bounds b = plank->gameObject().GetComponent<BoxCollider>()->bounds();
    PlayerController::Instance->TeleportPlayer({b.min().x + 0.4f, b.max().y + 0.05f, 0});
    Frames(0.5);
    const int before = steps->steps();
    Hold(KeyCode::D, 0.9);
    EXPECT_LT(knight->transform().position().x, b.max().x) << "still on the plank";
    EXPECT_GT(steps->steps(), before);
    EXPECT_EQ(steps->lastSurface(), Kind::Wood);
}

}  // namespace
}  // namespace hk
