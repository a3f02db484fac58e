/*
 * Checks that the HUD's labels show the state of the player and the game. The fixture builds a
 * knight, a controller and a HUD with one label per value, and the tests then change fields
 * directly and dispatch the matching event. The labels are filled on the first frame; after that a
 * vitals label changes when its event arrives, while the time label is refreshed by frames during
 * play. The values shown come from the objects' fields, so a test must set the field before it
 * dispatches.
 */
#include "game/combat/base_weapon.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/game_hud.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/render/text_label.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Wires the objects by hand with values that are easy to tell apart. Frames last 1/60 s, so a
// frame count is also a time.
class Hud : public ::testing::Test {
protected:
    Hud() : engine(test::FixedFrames(1.0 / 60.0)) {
        // These references are static and outlive a test's engine, so they are cleared before new
        // objects are created.
        Main::Instance.reset();
        PlayerController::Instance.reset();
        main = engine.CreateObject("main")->AddComponent<Main>();
        knight = engine.CreateObject("knight")->AddComponent<PlayerActor>();
        pc = engine.CreateObject("player")->AddComponent<PlayerController>();
        pc->_playerActor = knight;
        knight->_maxHP = 10;
        knight->_hp = 7;
        knight->_maxMp = 20;
        // The fraction separates rounding down from rounding to nearest: 7.9 must show as 7, not
        // 8. Regeneration is off so that frames do not move it.
        knight->_mp = 7.9f;
        knight->_mpRegenRate = 0;
        knight->_baseAtk = 2;
        pc->_potionsCount = 1;
        pc->_maxPotions = 3;
        pc->_money = 250;
        GameObject* hudGo = engine.CreateObject("hud");
        hud = hudGo->AddComponent<GameHUD>();
        // The format string serves as the object's name and as the label's first text. The
        // TextLabel is added before the TextUI that writes to it.
        auto label = [&](const char* format) {
            GameObject* go = engine.CreateObject(format, &hudGo->transform());
            go->AddComponent<TextLabel>(format);
            return go->AddComponent<TextUI>();
        };
        hud->_playtimeText = label("{0}");
        hud->_hpText = label("HP {0}/{1}");
        hud->_mpText = label("MP {0}/{1}");
        hud->_potionsText = label("Potions {0}/{1}");
        hud->_baseAtkText = label("Attack {0}");
        hud->_moneyText = label("Gold {0}");
    }
    ~Hud() override {
        PlayerController::Instance.reset();
        // A static total, so it would carry over into the next test.
        Main::_totalLapTime = 0;
    }
    static std::string Shown(const Ref<TextUI>& t) { return t->_text->text(); }

    Engine engine;
    Main* main;
    PlayerActor* knight;
    PlayerController* pc;
    GameHUD* hud;
};

TEST_F(Hud, FillsEveryVitalsLabelBeforeItsFirstFrame) {
    engine.RunFrame();
    EXPECT_EQ(Shown(hud->_hpText), "HP 7/10");
    EXPECT_EQ(Shown(hud->_mpText), "MP 7/20") << "magic is rounded down, its maximum shown as a float";
    EXPECT_EQ(Shown(hud->_potionsText), "Potions 1/3");
    EXPECT_EQ(Shown(hud->_baseAtkText), "Attack 2") << "no weapon: the base attack alone";
    EXPECT_EQ(Shown(hud->_moneyText), "Gold 250");
}

TEST_F(Hud, EventsRefreshFromTheCurrentValuesAndMaximaAloneDoNot) {
    engine.RunFrame();
    knight->_maxMp = 12.5f;
    knight->_mp = 3;
    // The argument is the change, 3 - 7.9 = -4.9, while the label shows the current 3. The maximum
    // of 12.5 keeps its fraction, unlike the magic itself.
    EventManager::onPlayerMpChanged.Dispatch(-4.9f);
    EXPECT_EQ(Shown(hud->_mpText), "MP 3/12.5");

    knight->_maxHP = 14;
    EventManager::onPlayerMaxHpChanged.Dispatch(4);
    EXPECT_EQ(Shown(hud->_hpText), "HP 7/10") << "the maximum stays stale until the next HP change";
    // A change of 0 is enough: the event makes the label read both HP fields again, and so the new
    // maximum of 14 appears.
    EventManager::onPlayerHpChanged.Dispatch(0);
    EXPECT_EQ(Shown(hud->_hpText), "HP 7/14");

    auto* weapon = engine.CreateObject("weapon")->AddComponent<BaseWeapon>();
    weapon->_attackPower = 3;
    knight->_weapon = weapon;
    EventManager::onPlayerBaseAtkChanged.Dispatch(0);
    EXPECT_EQ(Shown(hud->_baseAtkText), "Attack 5") << "base 2 and a weapon of 3";

    pc->_money = 40;
    EventManager::onPlayerMoneyChanged.Dispatch(-210);
    EXPECT_EQ(Shown(hud->_moneyText), "Gold 40");
    pc->_potionsCount = 3;
    EventManager::onPlayerPotionsCountChanged.Dispatch(3);
    EXPECT_EQ(Shown(hud->_potionsText), "Potions 3/3");
}

TEST_F(Hud, TheTimeLabelFollowsPlayAndIsFrozenInEveryOtherState) {
    engine.RunFrame();
    main->_state = Main::GameState::Game;
    // 65 frames are about 1.08 s, a few frames past the second, so rounding in the summed frame
    // times cannot leave the label at 0:00.
    engine.RunFrames(65);
    EXPECT_EQ(Shown(hud->_playtimeText), "<size=100%>0:01</size>");
    for (Main::GameState s : {Main::GameState::Loading, Main::GameState::Title, Main::GameState::Ending,
                              Main::GameState::Complete, Main::GameState::Restarting}) {
        main->_state = s;
        // 500 s would read as 8:20, so a label that was still refreshed in one of these states
        // would show at once.
        main->_playtime = 500;
        engine.RunFrame();
        EXPECT_EQ(Shown(hud->_playtimeText), "<size=100%>0:01</size>") << static_cast<int>(s);
    }
}

TEST_F(Hud, ADestroyedHudHearsNoMoreEvents) {
    engine.RunFrame();
    GameObject::Destroy(&hud->gameObject());
    // Lets the destruction finish before the event is dispatched.
    engine.RunFrame();
    knight->_hp = 1;
    EventManager::onPlayerHpChanged.Dispatch(-6);  // would touch destroyed labels
    // Nothing is left to compare; reaching this line without a crash is the result.
    SUCCEED();
}

}  // namespace
}  // namespace hk
