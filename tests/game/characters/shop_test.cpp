// The shop point: who can buy, what a purchase takes and gives (money, the floating price, the
// item thrown out of the preview, the stock), the sold-out swap after the last sale only, the
// name and price in the bubble, and the Buy panel shown in range.

#include "game/characters/dialog_ui.h"
#include "game/characters/shop_point.h"
#include "game/characters/text_doober.h"
#include "game/characters/text_doober_manager.h"
#include "game/combat/combat_world.h"  // its entity loop
#include "game/entities/entity_pool.h"
#include "game/entities/pool_world.h"
#include "game/flow/scene_helper.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/base_ui.h"
#include "game/ui/text_ui.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <string>

namespace hk {
namespace {

// The fixture sets up a stall at x 3 selling a "Heart" for 40 and a player with 100. Most tests
// call the shop or the controller directly, so the knight never has to walk there.
class Shop : public test::PoolWorld {
protected:
    Shop() {
        // The `"_text": 2` points at the child object with id 2. The "{0}" in that child's label
        // is where the amount goes, so a sale at 40 reads "-$40".
        doober = Template("doober", R"({"type": "RigidBody", "_bodyType": "Static", "_gravityScale": 0},
                                       {"type": "TextDoober", "_text": 2})",
                          R"({"id": 2, "name": "label", "components": [{"type": "TextLabel", "_text": "{0}"},
                                                                        {"type": "TextUI", "_visibleOnAwake": false}]})");
        // Without gravity and with a mass of 1, the item's velocity straight after the throw
        // equals the impulse.
        ware = Template("ware", R"({"type": "RigidBody", "_gravityScale": 0, "_mass": 1},
                                   {"type": "CircleCollider", "_radius": 0.2, "_isTrigger": true},
                                   {"type": "BaseCollectable"})");
        engine.CreateObject("entities")->AddComponent<test::EntityLoop>();  // Main's walk of the entities
        engine.CreateObject("texts")->AddComponent<TextDooberManager>()->_dooberPrefab = doober;
        engine.CreateObject("scene")->AddComponent<SceneHelper>();
        pc = engine.CreateObject("player")->AddComponent<PlayerController>();
        GameObject* k = engine.CreateObject("knight");
        k->SetActive(false);
        k->AddComponent<BoxCollider>();
        knight = k->AddComponent<PlayerActor>();
        k->SetActive(true);
        k->transform().SetPosition({-4, 0, 0});
        pc->_playerActor = knight;
        pc->_money = 100;

        GameObject* go = engine.CreateObject("stall");
        // Off until every reference is set, so the shop is switched on complete.
        go->SetActive(false);
        go->transform().SetPosition({3, 0, 0});
        GameObject* preview = engine.CreateObject("preview", &go->transform());
        preview->transform().SetLocalPosition({0, 1, 0});
        GameObject* sold = engine.CreateObject("sold out", &go->transform());
        sold->SetActive(false);
        GameObject* speech = engine.CreateObject("speech", &go->transform());
        GameObject* text = engine.CreateObject("text", &speech->transform());
        GameObject* panel = engine.CreateObject("buy panel");
        panel->SetActive(false);
        shop = go->AddComponent<ShopPoint>();
        shop->_itemName = "Heart";
        shop->_cost = 40;
        shop->_itemPrefab = ware;
        shop->_itemPreviewGroup = preview->AddComponent<BaseUI>();
        // The sold-out sign waits for this time and a quarter second more, so it is due 0.55 s
        // after the last sale.
        shop->_itemPreviewGroup->_transitionOutTime = 0.3f;
        shop->_itemPreviewRenderer = preview->AddComponent<SpriteRenderer>();
        shop->_soldOutIndicator = sold->AddComponent<BaseUI>();
        auto* dialog = speech->AddComponent<DialogUI>();
        dialog->_text = text->AddComponent<TextLabel>();
        shop->_dialogUI = dialog;
        shop->_buyPanel = panel->AddComponent<BaseUI>();
        shop->_buyButton = engine.CreateObject("buy", &panel->transform())->AddComponent<Button>();
        go->SetActive(true);
        Frames(1);
    }
    // These statics would otherwise carry this test's objects into the next. The body runs before
    // the base class takes its world down.
    ~Shop() override {
        PlayerController::Instance.reset();
        TextDooberManager::Instance.reset();
        SceneHelper::_activeSceneHelper.reset();
    }
    std::string LastText() {
        std::string text;
        // Goes through the entities made from the price template and keeps the text of the last
        // one alive, or an empty string if there is none. The cast holds because that template
        // carries a `TextDoober`.
        for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[doober])
            if (e && e->_isAlive()) text = static_cast<TextDoober*>(e.get())->_text->gameObject().GetComponent<TextLabel>()->text();
        return text;
    }
    int Wares() { return static_cast<int>(EntityPool::Count(ware)); }

    TemplateRef doober, ware;
    PlayerController* pc = nullptr;
    PlayerActor* knight = nullptr;
    ShopPoint* shop = nullptr;
};

// Whether a purchase goes through, by the money and the stock.
struct BuyCase {
    std::string name;
    // A negative stock means no limit, 0 means sold out.
    int money, cost, stock;
    bool buys;
    int moneyAfter, stockAfter;
};

// Joins the shop fixture with the table's parameter, so every row gets a fresh stall.
class Purchases : public Shop, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Purchases, TakeThePriceAndCountTheStockOrChangeNothing) {
    const BuyCase& c = GetParam();
    pc->_money = c.money;
    shop->_cost = c.cost;
    shop->_stock = c.stock;
    // Both questions come before the purchase because the sale changes the answer: in the first
    // row 40 - 40 leaves nothing for a second one.
    EXPECT_EQ(shop->CanPurchase(), c.buys) << c.name;
    EXPECT_EQ(shop->CanInteract(), c.buys) << c.name;
    EXPECT_EQ(shop->TryToPurchase(), c.buys) << c.name;
    EXPECT_EQ(pc->_money, c.moneyAfter) << c.name;
    EXPECT_EQ(shop->_stock, c.stockAfter) << c.name;
    EXPECT_EQ(Wares(), c.buys ? 1 : 0) << c.name << ": an item thrown out for each sale";
    // A refused purchase must not float a price either, so the text is empty.
    EXPECT_EQ(LastText(), c.buys ? "-$" + std::to_string(c.cost) : "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Purchases,
    ::testing::Values(BuyCase{"money exactly the price buys and leaves 0", 40, 40, 1, true, 0, 0},
                      BuyCase{"too little money buys nothing", 39, 40, 3, false, 39, 3},
                      BuyCase{"unlimited stock sells and keeps falling", 100, 40, -1, true, 60, -2},
                      BuyCase{"any negative stock is unlimited", 100, 40, -7, true, 60, -8},
                      BuyCase{"a stock of 0 from the start sells nothing", 100, 40, 0, false, 100, 0},
                      BuyCase{"a free ware with stock sells", 0, 0, 2, true, 0, 1}),
    [](const ::testing::TestParamInfo<BuyCase>& info) {
        std::string s;
        // GoogleTest allows only letters, digits and underscores in these names, so spaces turn
        // into underscores. The cast is needed because `isalnum` is undefined for a negative
        // `char`.
        for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

TEST_F(Shop, TheItemStartsHalfAUnitAboveThePreviewAndIsThrownStraightUp) {
    ASSERT_TRUE(shop->TryToPurchase());
    // The only sale so far, so the first entry is the item. No frame runs before the checks, so it
    // has not moved yet.
    const Ref<BaseEntity>& item = EntityPool::_entityMapping[ware].front();
    ASSERT_TRUE(item);
    // The stall at (3, 0) plus the preview's local (0, 1) plus 0.5 gives (3, 1.5).
    EXPECT_EQ(item->transform().position(), Vec3(3, 1.5f, 0)) << "the preview's place, 0.5 up";
    EXPECT_EQ(item->transform().parent(), &SceneHelper::_activeSceneHelper->transform()) << "in the current scene";
    const Vec2 v = item->_rigidBody->velocity();
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_NEAR(v.y, 10, 1e-4f) << "an impulse of 10 on a body of mass 1";
}

TEST_F(Shop, OnlyTheLastSaleSwapsThePreviewForTheSoldOutSign) {
    shop->_stock = 2;
    ASSERT_TRUE(shop->TryToPurchase());
    // A full second is longer than the 0.55 s the swap would take, so a wrong swap after the first
    // sale would show.
    Frames(FramesIn(1.0));
    EXPECT_TRUE(shop->_itemPreviewGroup->gameObject().activeSelf()) << "one left";
    EXPECT_FALSE(shop->_soldOutIndicator->gameObject().activeSelf());
    ASSERT_TRUE(shop->TryToPurchase());
    Frames(FramesIn(0.1));
    EXPECT_FALSE(shop->_itemPreviewGroup->gameObject().activeSelf()) << "the preview goes at once";
    EXPECT_FALSE(shop->_soldOutIndicator->gameObject().activeSelf()) << "the sign waits for it";
    // 0.6 s after the sale in total, just past the 0.55 s at which the sign is due.
    Frames(FramesIn(0.5));
    EXPECT_TRUE(shop->_soldOutIndicator->gameObject().activeSelf()) << "after its out time and a quarter second";
    EXPECT_FALSE(shop->TryToPurchase()) << "sold out";
    // Two sales at 40 leave 20 of the 100; the refused third attempt took nothing.
    EXPECT_EQ(pc->_money, 20);
}

TEST_F(Shop, AShopWithNoStockFromTheStartKeepsItsPreview) {
    // The swap belongs to the sale that empties the stock, not to the stock being 0, so a refused
    // purchase leaves the stall as it was.
    shop->_stock = 0;
    EXPECT_FALSE(shop->TryToPurchase());
    Frames(FramesIn(1.0));
    EXPECT_TRUE(shop->_itemPreviewGroup->gameObject().activeSelf());
    EXPECT_FALSE(shop->_soldOutIndicator->gameObject().activeSelf());
}

TEST_F(Shop, InRangeTheBubbleNamesTheWareAndItsPriceAndTheBuyPanelShows) {
    pc->SetInteractionTarget(shop);
    // The panel and its button follow the controller's target and money as frames run, so a frame
    // has to pass after each change before it shows.
    Frames(1);
    EXPECT_EQ(shop->_dialogUI->_text->text(), "Heart\n$40") << "the name on the first line, the price on the second";
    EXPECT_TRUE(shop->_buyPanel->gameObject().activeSelf());
    EXPECT_TRUE(shop->_buyButton->interactable());
    // Less than the price of 40 while still in range: the button has to react to the money alone.
    pc->_money = 10;
    Frames(1);
    EXPECT_FALSE(shop->_buyButton->interactable()) << "the button takes no press the knight cannot pay";
    pc->RemoveInteractionTarget(shop);
    Frames(1);
    EXPECT_FALSE(shop->_buyPanel->gameObject().activeSelf()) << "out of range, no button";
}

TEST_F(Shop, ASaleSendsTheBubbleAsideForTheFloatingPriceAndItComesBackWhileStockLasts) {
    shop->_stock = 2;
    pc->SetInteractionTarget(shop);
    Frames(1);
    GameObject& bubble = shop->_dialogUI->_text->gameObject();
    ASSERT_TRUE(bubble.activeSelf());
    ASSERT_TRUE(shop->TryToPurchase());
    // Long enough for the bubble to shrink away and be switched off, but short of its return.
    Frames(FramesIn(0.5));
    EXPECT_FALSE(bubble.activeSelf()) << "aside while the price floats";
    Frames(FramesIn(ShopPoint::BUBBLE_BACK_DELAY));
    EXPECT_TRUE(bubble.activeSelf()) << "back for the next sale";
    EXPECT_EQ(shop->_dialogUI->_text->text(), "Heart\n$40");
    ASSERT_TRUE(shop->TryToPurchase());
    // As long a wait as after the first sale, by which time that bubble was back. This sale took
    // the stock from 1 to 0, so it must stay away.
    Frames(FramesIn(ShopPoint::BUBBLE_BACK_DELAY + 0.5));
    EXPECT_FALSE(bubble.activeSelf()) << "sold out: the board speaks for it";
}

TEST_F(Shop, InteractingTalksAndBuys) {
    // Called without the shop being the target: one call both shows the line and makes the sale,
    // 100 - 40 = 60, before any frame runs.
    shop->Interact();
    EXPECT_EQ(pc->_money, 60);
    EXPECT_EQ(shop->_dialogUI->_text->text(), "Heart\n$40");
}

}  // namespace
}  // namespace hk
