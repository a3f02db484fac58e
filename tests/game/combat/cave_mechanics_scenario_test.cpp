// The trial cave's own mechanics played through the real level data: the spikes send the knight
// back to the brazier lit last and the fire kills a beetle shoved into it; the mantis, lured to
// the vines, cuts them and falls into the spikes after the knight; the wisp's block of light
// holds the knight up to the wall it could not climb; the peddler sells, the HUD shows what was
// spent, and a ware sold out shows its board; the shelf's purse is for a longer blade. The Buy button answers the mouse, a touch, the
// keyboard and a controller.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/characters/dialog_ui.h"
#include "game/characters/shop_point.h"
#include "game/characters/text_doober.h"
#include "game/combat/base_projectile.h"
#include "game/combat/destroy_on_cut.h"
#include "game/entities/entity_pool.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/base_ui.h"
#include "game/ui/game_hud.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_event_system.h"
#include "support/cave_game.h"

#include <functional>
#include <string>

namespace hk {
namespace {

using State = BaseEnemyController::EnemyState;
constexpr float kPx = 1080.0f / 700.0f;
const Rect kMoneyRow{16, (10 + 12 + 17.5f * 4) * kPx - 8.5f * kPx, 190, 17 * kPx};

// Places in the cave (world units; the knight comes in at its right end and goes left): see
// assets/maps/side_cave.tmj.
constexpr float kSpikeBrazierX = 268.5f, kSpikePitX = 263;
constexpr float kFireEdgeX = 194;  // the vent's right edge
constexpr float kTrenchEdgeX = 238.5f;
// Out of the wisp's sight to the right. Its sight is cast no further than its attack reaches:
// from close by, high up, the cast meets the floor behind the knight, so it notices the knight
// walking in from afar, as a player comes.
constexpr float kBeyondWispX = 231;
constexpr float kSlabX = 221, kSlabTop = 2;
// The wisp's wall (its top, the left edge of its top step) and the shelf over the hall beyond it
// (its top, its ends).
constexpr float kWallTop = 3, kWallEdgeX = 208.4f, kShelfTop = 5, kShelfLeftX = 203, kShelfRightX = 207.2f;
constexpr float kHeartWareX = 250, kPotionWareX = 253, kWhetstoneWareX = 247;

class CaveMechanics : public test::CaveGame {
protected:
    /// Every other creature goes, so a mechanic is seen alone.
    void OnlyCreature(const std::string& keep) {
        for (BaseEnemyActor* e : BaseEnemyActor::_enemyActors)
            if (e->gameObject().name() != keep) e->gameObject().SetActive(false);
    }
    ShopPoint* Ware(const std::string& name) {
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* s = dynamic_cast<ShopPoint*>(e); s && s->_itemName == name) return s;
        return nullptr;
    }
    BaseProjectile* LiveSlab() {
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* p = dynamic_cast<BaseProjectile*>(e);
                p && p->_isAlive() && p->_prefab.path() == "templates/stroke_platform.json")
                return p;
        return nullptr;
    }
    int LiveSlabs() {
        int n = 0;
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* p = dynamic_cast<BaseProjectile*>(e); p && p->_isAlive() && p->_prefab.path() == "templates/stroke_platform.json")
                ++n;
        return n;
    }
    std::string LastFloatingText() {
        std::string text;
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* d = dynamic_cast<TextDoober*>(e); d && d->_isAlive())
                text = d->_text->gameObject().GetComponent<TextLabel>()->text();
        return text;
    }
    /// The centre of a widget in the window, for the pointer and touches.
    Vec2 CentreOf(const GameObject& widget) {
        const Rect r = engine().GetService<UiEventSystem>()->WindowRect(widget);
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    void Stand(float x, float y = 1.05f) {
        pc().TeleportPlayer({x, y, 0});
        Frames(0.4);
    }
};

TEST_F(CaveMechanics, SpikesSendTheKnightBackToTheBrazierAndFireKillsAShovedBeetle) {
    EnterCave();
    OnlyCreature("Cave beetle");
    Stand(kSpikeBrazierX);
    ASSERT_NEAR(pc()._checkPointPos.x, kSpikeBrazierX, 0.1f) << "the brazier before the spikes is lit";
    EXPECT_EQ(Main::Instance->_entryPointId, 11) << "and is the cave's way back now";

    // Into the pit: hurt by the spikes, and back at the brazier after the respawn delay.
    const int hp0 = knight()._hp;
    pc().TeleportPlayer({kSpikePitX, 0.05f, 0});
    Frames(0.1);
    EXPECT_EQ(knight()._hp, hp0 - 2) << "the spikes' damage";
    Shot("cave_spikes");
    ASSERT_TRUE(Until([&] { return std::abs(knightAt().x - kSpikeBrazierX) < 0.2f; }, 1.5)) << "sent back";
    EXPECT_TRUE(knight()._isAlive());

    // The beetle shoved into the fire vent dies there.
    BaseEnemyActor* beetle = EnemyNamed("Cave beetle");
    ASSERT_TRUE(beetle);
    ASSERT_EQ(beetle->_hp, 4) << "the map gives the beetle by the fire four hit points";
    Stand(kFireEdgeX + 3);
    beetle->transform().SetPosition({kFireEdgeX + 0.6f, 1.05f, 0});
    Frames(0.1);
    // Shoved as a blow shoves: stunned, and knocked towards the vent.
    beetle->Stun(0.6f);
    GameplayUtils::Push(beetle, {-1, 0, 0}, 12, 4, true, true);
    ASSERT_TRUE(Until([&] { return !beetle->_isAlive(); }, 3.0)) << "burnt";
    EXPECT_LT(beetle->transform().position().x, kFireEdgeX) << "in the vent";
    Shot("cave_fire_kills_beetle");
}

TEST_F(CaveMechanics, TheMantisLuredToTheVinesCutsThemAndFollowsTheKnightIntoTheSpikes) {
    EnterCave();
    OnlyCreature("Cave mantis");
    BaseEnemyActor* mantis = EnemyNamed("Cave mantis");
    ASSERT_TRUE(mantis);
    std::vector<DestroyOnCut*> vines;
    for (const auto& go : engine().objects())
        if (auto* v = go->GetComponent<DestroyOnCut>()) vines.push_back(v);
    ASSERT_EQ(vines.size(), 1u) << "one curtain of vines";
    Ref<DestroyOnCut> vine(vines.front());
    const float vineX = vine->transform().position().x;

    // The knight waits at the trench's edge: the mantis sees it through the vines and comes.
    Stand(kTrenchEdgeX);
    ASSERT_TRUE(Until([&] { return AiOf(*mantis)._state != State::Idle && AiOf(*mantis)._state != State::Wander; }, 6.0))
        << "it notices the knight through the vines";
    Shot("cave_mantis_at_the_vines");
    ASSERT_TRUE(Until([&] { return !vine; }, 12.0)) << "its sickle cuts the vines";
    Shot("cave_vines_cut");
    EXPECT_LT(mantis->transform().position().x, vineX + 2) << "from its side";
    ASSERT_TRUE(Until([&] { return !mantis->_isAlive(); }, 10.0)) << "it follows the knight into the spikes";
    EXPECT_GT(mantis->transform().position().x, vineX + 1) << "in the trench";
    EXPECT_TRUE(knight()._isAlive());
}

TEST_F(CaveMechanics, TheWispsBlockOfLightCarriesTheKnightUpTheWall) {
    EnterCave();
    OnlyCreature("Lantern wisp");
    ASSERT_EQ(LiveSlab(), nullptr);
    Stand(kBeyondWispX);
    session.input().Inject(InputEvent::KeyDown(KeyCode::A));
    const bool drawn = Until([&] { return LiveSlab() != nullptr; }, 4.0);
    session.input().Inject(InputEvent::KeyUp(KeyCode::A));
    ASSERT_TRUE(drawn) << "the wisp draws a block once it sees the knight walk in";
    BaseProjectile* slab = LiveSlab();
    EXPECT_NEAR(slab->transform().position().x, kSlabX, 0.01f);
    EXPECT_NEAR(slab->transform().position().y, kSlabTop - 1, 0.01f) << "standing on the floor by the wall";
    Shot("cave_wisp_block");

    // On it, the knight stands a step up while the wisp draws it again and again.
    pc().TeleportPlayer({kSlabX + 0.3f, kSlabTop + 0.05f, 0});
    for (int i = 0; i < 8; ++i) {
        Frames(0.5);
        ASSERT_NEAR(knightAt().y, kSlabTop, 0.1f) << "held up, " << i * 0.5 << " s on";
        ASSERT_EQ(LiveSlabs(), 1) << "one block at a time";
    }
    EXPECT_EQ(EntityPool::Count(slab->_prefab), 1u) << "each new block is the old one, handed out again";

    // From the block the wall is a step: the knight vaults onto it.
    Hold(KeyCode::A, 0.4);
    Hold(KeyCode::LeftArrow, 1.3);
    Frames(1.5);
    EXPECT_GT(knightAt().y, 2.9f) << "on top of the wall";
    Shot("cave_wisp_wall_climbed");
}

TEST_F(CaveMechanics, ABuyTakesTheMoneyAsTheHudShowsAndTheLastSaleShowsSoldOut) {
    EnterCave();
    OnlyCreature("");
    ShopPoint* heart = Ware("Heart");
    ASSERT_TRUE(heart);
    ASSERT_EQ(heart->_stock, 1);
    ASSERT_EQ(heart->_cost, 70);
    ASSERT_EQ(pc()._money, 100);
    BaseUI& panel = *heart->_buyPanel;
    EXPECT_FALSE(panel.gameObject().activeSelf()) << "no Buy button out of range";
    Stand(kHeartWareX);
    ASSERT_TRUE(panel.gameObject().activeInHierarchy()) << "in range, the Buy button";
    const std::string bubble = heart->_dialogUI->gameObject().GetComponentInChildren<TextLabel>()->text();
    EXPECT_EQ(bubble, "Heart\n$70") << "the name, then the price";
    Shot("cave_shop_before");
    const SurfacePtr before = Drawn();
    ASSERT_TRUE(before);

    Tap(KeyCode::Return);
    EXPECT_EQ(pc()._money, 30);
    EXPECT_EQ(LastFloatingText(), "-$70");
    const SurfacePtr after = Drawn();
    ASSERT_TRUE(after);
    EXPECT_GT(test::Differing(*before, *after, kMoneyRow), 20) << "the HUD's gold fell in the drawn frame";
    GameHUD& hud = dynamic_cast<GameHUD&>(*Main::Instance->_gameHUD);
    EXPECT_EQ(hud._moneyText->gameObject().GetComponent<TextLabel>()->text(), "<color=#F7D77A>Gold</color> 30");

    // The heart thrown out of the stall falls to the knight; the board replaces the preview.
    ASSERT_TRUE(Until([&] { return knight()._maxHP == 12; }, 3.0)) << "the bought heart is collected";
    ASSERT_TRUE(Until([&] { return heart->_soldOutIndicator->gameObject().activeInHierarchy(); }, 2.0));
    Frames(0.5);
    EXPECT_FALSE(heart->_itemPreviewGroup->gameObject().activeInHierarchy());
    EXPECT_EQ(heart->_soldOutIndicator->gameObject().GetComponentInChildren<TextLabel>()->text(), ShopPoint::SOLD_OUT);
    EXPECT_FALSE(panel.gameObject().activeInHierarchy()) << "nothing left to buy";
    EXPECT_FALSE(heart->TryToPurchase());
    EXPECT_EQ(pc()._money, 30);
    Shot("cave_shop_sold_out");
}

TEST_F(CaveMechanics, TheBuyButtonAnswersTheMouseATouchSpaceAndAController) {
    EnterCave();
    OnlyCreature("");
    pc()._money = 500;
    ShopPoint* potion = Ware("Red potion");
    ASSERT_TRUE(potion);
    Stand(kPotionWareX);
    Button& buy = *potion->_buyButton;
    ASSERT_TRUE(buy.gameObject().activeInHierarchy());
    const Vec2 at = CentreOf(buy.gameObject());
    struct Way {
        std::string name;
        std::function<void()> press;
    };
    const std::vector<Way> ways = {
        {"the mouse",
         [&] {
             session.input().Inject(InputEvent::PointerMove(at));
             session.input().Inject(InputEvent::PointerDown(0));
             engine().RunFrame();
             session.input().Inject(InputEvent::PointerUp(0));
             Frames(0.1);
         }},
        {"a touch",
         [&] {
             session.input().Inject(InputEvent::TouchBegin(7, at));
             engine().RunFrame();
             session.input().Inject(InputEvent::TouchEnd(7, at));
             Frames(0.1);
         }},
        {"Space", [&] { Tap(KeyCode::Space); }},
    };
    int stock = potion->_stock, money = pc()._money;
    for (const Way& way : ways) {
        way.press();
        EXPECT_EQ(potion->_stock, stock - 1) << way.name << " buys";
        EXPECT_EQ(pc()._money, money - 25) << way.name;
        stock = potion->_stock;
        money = pc()._money;
        Frames(0.6);
        Stand(kPotionWareX);
    }
    EXPECT_EQ(potion->_stock, 0);

    // A controller's A at the whetstone; and a key the knight uses is the knight's, not the shop's.
    ShopPoint* whetstone = Ware("Whetstone");
    ASSERT_TRUE(whetstone);
    Stand(kWhetstoneWareX);
    pc()._swordRightKey = KeyCode::Space;
    Tap(KeyCode::Space);
    EXPECT_EQ(whetstone->_stock, 1) << "Space turns the sword now";
    Tap(KeyCode::JoystickButton0);
    EXPECT_EQ(whetstone->_stock, 0) << "a controller's A buys";
    EXPECT_EQ(pc()._money, money - 50);
}


// The harder branch: the shelf over the hall holds a purse. From the far edge of the wisp's wall a
// longer blade levers the knight up over it (a second or so of turning, from anywhere on the
// wall's last step); the first blade does not.
TEST_F(CaveMechanics, TheShelfsPurseIsForALongerBlade) {
    EnterCave();
    OnlyCreature("");
    struct Try {
        int form;
        bool reaches;
    };
    for (const Try& t : {Try{0, false}, Try{2, true}}) {
        while (pc()._sword->length() < t.form) pc()._sword->Grow();
        const int money = pc()._money;
        for (const float x : {kWallEdgeX, kWallEdgeX + 0.4f})
            for (const double turn : {0.8, 1.6}) {
                pc().TeleportPlayer({x, kWallTop + 0.05f, 0});
                Frames(1.5);
                session.input().Inject(InputEvent::KeyDown(KeyCode::A));
                session.input().Inject(InputEvent::KeyDown(KeyCode::LeftArrow));
                bool up = false;  // the knight's feet over the shelf's top, above it
                for (int f = 0; f < FramesIn(turn + 1.2); ++f) {
                    if (f == FramesIn(turn)) session.input().Inject(InputEvent::KeyUp(KeyCode::LeftArrow));
                    engine().RunFrame();
                    const Vec3 at = knightAt();
                    if (!up && at.y > kShelfTop - 0.1f && at.x > kShelfLeftX && at.x < kShelfRightX) {
                        up = true;
                        Shot("cave_shelf_longer_blade");
                    }
                }
                session.input().Inject(InputEvent::KeyUp(KeyCode::A));
                EXPECT_EQ(up, t.reaches) << "form " << t.form << ", from x " << x << ", turning " << turn << " s";
            }
        EXPECT_EQ(pc()._money - money, t.reaches ? 30 : 0) << "form " << t.form << ": the shelf's purse";
    }
}

}  // namespace
}  // namespace hk
