// Who is drawn, and in what order: renderers switched off, destroyed, moved, re-sorted, or below a
// screen layer that draws them itself.

#include "platform/core/engine.h"
#include "platform/render/render_service.h"
#include "platform/render/screen_layer.h"
#include "support/render_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

// One world unit is 50 pixels and the origin lies at pixel (160, 90), so x -1 is seen at 110 and x
// 1 at 210. Sampling those points tells which sprite was drawn.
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
    // Both renderers still exist; the list counts only those enabled on an active object.
    EXPECT_EQ(rs->drawList().rendererCount(), 0u);

    red->SetEnabled(true);
    green->gameObject().SetActive(true);
    GameObject::Destroy(&green->gameObject());
    // This frame lets the queued destruction go through, and the next one is examined.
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

    // With false the sprite keeps its local position of zero and so jumps to the new parent: from
    // x -2, pixel 60, to x 2, pixel 260.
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
    // Both sprites lie on the same spot, so the centre pixel shows whichever was drawn last.
    SpriteRenderer* red = AddSprite("red", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10);
    SpriteRenderer* blue = AddSprite("blue", {0, 0, 0}, SolidTexture(*rs, 10, 10, kBlue), 10);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue)) << "the later one covers";
    red->SetOrderInLayer(1);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed)) << "a higher order covers";
    // Blue still has order 0 against red's 1, so only the sorting layer can bring it to the front.
    blue->SetSortingLayer(1);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue)) << "a higher sorting layer beats any order";
    blue->SetSortingLayer(0);
    // Back in the same layer the order decides again: 2 beats red's 1, and 0 below loses to it.
    blue->SetOrderInLayer(2);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBlue));
    blue->SetOrderInLayer(0);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed));
}

// Owns the renderers below it and draws nothing itself.
class EmptyLayer : public ScreenLayer {
public:
    // Left empty so that a sprite seen on screen can only have come from the ordinary draw list.
    void DrawScreen(RenderService&) override {}
};

TEST_F(RenderServiceTest, ARendererBelowAScreenLayerIsLeftToItUntilMovedOut) {
    GameObject* ui = engine.CreateObject("ui");
    ui->AddComponent<EmptyLayer>();
    // The panel in between shows that the layer claims renderers at any depth, not just its direct
    // children.
    GameObject* panel = engine.CreateObject("panel", &ui->transform());
    SpriteRenderer* s = AddSprite("s", {0, 0, 0}, SolidTexture(*rs, 10, 10, kRed), 10, &panel->transform());
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBackground));
    // Moving out and back in must each take effect by the next frame, so ownership cannot be
    // settled once when the renderer is created.
    s->transform().SetParent(nullptr);
    EXPECT_TRUE(Near(*Frame(), 160, 90, kRed));
    s->transform().SetParent(&panel->transform());
    EXPECT_TRUE(Near(*Frame(), 160, 90, kBackground));
}

}  // namespace
}  // namespace hk::test
