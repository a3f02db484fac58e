// The trial cave's pick-ups, played from the cave's way in the way a player plays them: walk
// left through them and read the HUD as it is drawn.

#include "game/characters/text_doober.h"
#include "game/characters/text_doober_manager.h"
#include "game/flow/main.h"
#include "game/characters/base_enemy_actor.h"
#include "game/entities/entity_spawner.h"
#include "game/items/ability_unlock.h"
#include "game/items/base_collectable.h"
#include "game/items/money_item.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/game_hud.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "support/cave_game.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace hk {
namespace {

// The vitals panel's rows in the 1920 x 1080 frame: the canvas is 700 units high, the panel's
// top 10 units down, each row 17.5 units under the one before, the first centred 12 down.
constexpr float kPx = 1080.0f / 700.0f;
Rect VitalsRow(int k) {
    const float centre = (10 + 12 + 17.5f * static_cast<float>(k)) * kPx;
    return {16, centre - 8.5f * kPx, 190, 17 * kPx};
}
enum Row { kHp, kMp, kPotions, kAttack, kMoney };

class TrialCave : public test::CaveGame {
protected:
    float knightX() { return knight().transform().position().x; }
    template <class T>
    std::vector<T*> Items() {
        std::vector<T*> out;
        for (BaseEntity* e : BaseEntity::s_allEntities)
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    int LiveTexts() {
        int n = 0;
        for (TextDoober* d : Items<TextDoober>()) n += d->_isAlive();
        return n;
    }
    /// Whether the HUD row draws exactly what `text` in its label draws, and not `other`.
    void ExpectRowShows(TextUI* label, Row row, const SDL_Surface& drawn, const std::string& text) {
        ASSERT_NE(label, nullptr);
        TextLabel* l = label->gameObject().GetComponent<TextLabel>();
        const std::string shown = l->text();
        label->SetTextOverride(text);
        SurfacePtr expected = Drawn();
        label->SetTextOverride(shown);
        ASSERT_TRUE(expected);
        EXPECT_EQ(test::Differing(drawn, *expected, VitalsRow(row)), 0) << "the row draws \"" << text << "\"";
    }
};

TEST_F(TrialCave, WalkingThroughThePickUpsFillsThePurseAndTheVitals) {
    EnterCave();
    ASSERT_NEAR(knightX(), 280, 0.2f) << "at the cave's way in";
    for (BaseEnemyActor* e : BaseEnemyActor::_enemyActors) e->gameObject().SetActive(false);  // pick-ups alone
    const auto placed = [this] {
        int n = 0;
        for (MoneyItem* m : Items<MoneyItem>()) n += !m->_prefab;
        return n;
    };
    ASSERT_EQ(placed(), 4) << "two coins and two purses stand in the cave";
    ASSERT_EQ(Items<AbilityUnlock>().size(), 1u);
    Shot("trial_cave_pickups");
    const SurfacePtr before = Drawn();
    ASSERT_TRUE(before);
    const int money0 = pc()._money;

    // To the first coin: the money comes at the end of the collect animation, with its text.
    session.input().Inject(InputEvent::KeyDown(KeyCode::A));
    ASSERT_TRUE(Until([&] { return LiveTexts() > 0; }, 3.0)) << "a floating text after the first coin";
    EXPECT_EQ(pc()._money, money0 + 5);
    session.input().Inject(InputEvent::KeyUp(KeyCode::A));
    Frames(0.15);
    Shot("trial_cave_floating_text");
    TextDoober* text = Items<TextDoober>().front();
    EXPECT_EQ(text->_text->gameObject().GetComponent<TextLabel>()->text(), "+$5");

    // On through the second coin to the step; then each of the others, walked through from beside it:
    // the purse past the spikes, the heart on the wall's top, the potion by the fire, the crystal
    // in the mantis's tunnel.
    session.input().Inject(InputEvent::KeyDown(KeyCode::A));
    ASSERT_TRUE(Until([&] { return knightX() < 271.f; }, 6.0)) << "walked past the coins to the step";
    session.input().Inject(InputEvent::KeyUp(KeyCode::A));
    for (const Vec3 from : {Vec3(261.5f, 1.05f, 0), Vec3(213.2f, 3.05f, 0), Vec3(198, 1.05f, 0), Vec3(229, 1.05f, 0)}) {
        pc().TeleportPlayer(from);
        Hold(KeyCode::A, 0.35);
    }
    // Back where the first picture was taken: the rock behind the HUD is the same.
    pc().TeleportPlayer({280, 0.05f, 0});
    Frames(2.5);  // every animation, text and burst is over

    EXPECT_EQ(pc()._money, money0 + 30) << "two coins of 5 and a purse of 20";
    EXPECT_EQ(pc()._maxPotions, 1) << "the heart adds a potion's room and fills it";
    EXPECT_EQ(pc()._potionsCount, 1) << "the potion's own is capped by that room";
    EXPECT_EQ(knight()._maxHP, 12);
    EXPECT_EQ(knight()._hp, 12);
    EXPECT_FLOAT_EQ(knight()._maxMp, 120);
    EXPECT_TRUE(pc()._unlockedAbilities.contains(AbilityId::Cut1));
    EXPECT_EQ(placed(), 1) << "the placed coins are gone but the purse on the pillar, for a longer blade";
    EXPECT_EQ(LiveTexts(), 0);

    const SurfacePtr after = Drawn();
    ASSERT_TRUE(after);
    Shot("trial_cave_hud_after");
    GameHUD& hud = dynamic_cast<GameHUD&>(*Main::Instance->_gameHUD);
    for (Row row : {kHp, kMp, kPotions, kMoney})
        EXPECT_GT(test::Differing(*before, *after, VitalsRow(row)), 20) << "row " << row << " changed as drawn";
    // The cave's rock shows faintly through the panel, so the attack's row is read as drawn.
    ExpectRowShows(hud._baseAtkText.get(), kAttack, *after, "<color=#F7D77A>Attack</color> 0");
    ExpectRowShows(hud._moneyText.get(), kMoney, *after,
                   "<color=#F7D77A>Gold</color> " + std::to_string(money0 + 30));
    ExpectRowShows(hud._hpText.get(), kHp, *after, "<color=#E8705E>HP</color> 12/12");
    ExpectRowShows(hud._mpText.get(), kMp, *after, "<color=#7FB2F0>MP</color> 120/120");
    ExpectRowShows(hud._potionsText.get(), kPotions, *after, "<color=#C58BE8>Potions</color> 1/1");
}

TEST_F(TrialCave, TheCoinSpringGivesAgainAndTheCrystalStaysTaken) {
    EnterCave();
    for (BaseEnemyActor* e : BaseEnemyActor::_enemyActors) e->gameObject().SetActive(false);
    // The spring's coin falls to the floor under it (at the mantis's tunnel's end); the knight is
    // put beside it, and the spring, slow in the level, is made quick for the test.
    for (BaseEntity* e : BaseEntity::s_allEntities)
        if (auto* spring = dynamic_cast<EntitySpawner*>(e)) spring->_spawnDelay = spring->_spawnDelayTimer = 5;
    PlayerController::Instance->TeleportPlayer({227.4f, 1.05f, 0});
    Frames(0.5);
    const int money0 = pc()._money;
    session.input().Inject(InputEvent::KeyDown(KeyCode::A));
    ASSERT_TRUE(Until([&] { return pc()._money == money0 + 5; }, 3.0)) << "the spring's coin";
    session.input().Inject(InputEvent::KeyUp(KeyCode::A));
    const size_t pooled = Items<MoneyItem>().size();
    Frames(3.0);
    EXPECT_EQ(pc()._money, money0 + 5) << "not again before its delay";
    // Back over it once it is there again: the same pooled coin, handed out anew.
    ASSERT_TRUE(Until([&] {
        for (MoneyItem* m : Items<MoneyItem>())
            if (m->_prefab && m->_isAlive()) return true;
        return false;
    }, 3.0));
    EXPECT_EQ(Items<MoneyItem>().size(), pooled) << "the spring made no new coin";
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    ASSERT_TRUE(Until([&] { return pc()._money == money0 + 10; }, 3.0));
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));

    // The crystal, taken, is not there when the cave is entered again.
    pc().UnlockAbility(AbilityId::Cut1);
    Main::Instance->TransitionToScene("scenes/sandbox.json", 1);
    ASSERT_TRUE(Until([] { return Main::Instance->loadedSceneIndex() == 1 && !Main::Instance->_isLoading(); }, 4.0));
    Main::Instance->TransitionToScene("scenes/side_cave.json", 0);
    ASSERT_TRUE(Until([] { return Main::Instance->loadedSceneIndex() == kSideCave && !Main::Instance->_isLoading(); },
                      4.0));
    engine().RunFrame();
    EXPECT_TRUE(Items<AbilityUnlock>().empty());
}

}  // namespace
}  // namespace hk
