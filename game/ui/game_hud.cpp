/*
 * Copies game state into text labels by two routes. The vitals handlers are registered with the
 * event manager in OnCreate, called once by OnStart for the first values, and removed in
 * OnDestroy; each reads the player's state afresh and leaves its label alone if the player or the
 * label is missing. The run timer is polled in OnUpdate and compared with what it last showed.
 */
#include "game/ui/game_hud.h"

#include "game/combat/base_weapon.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/text_ui.h"
#include "platform/data/type_registry.h"

#include <cmath>

namespace hk {

void GameHUD::RegisterType(TypeRegistry& r) {
    r.Component<GameHUD>("GameHUD")
        .Base<BaseScreenUI>()
        .Field("_playtimeText", &GameHUD::_playtimeText)
        .Field("_hpText", &GameHUD::_hpText)
        .Field("_mpText", &GameHUD::_mpText)
        .Field("_potionsText", &GameHUD::_potionsText)
        .Field("_baseAtkText", &GameHUD::_baseAtkText)
        .Field("_moneyText", &GameHUD::_moneyText);
}

namespace {
// Null until both the controller and its actor exist, so callers must test it.
PlayerActor* Knight() {
    PlayerController* pc = PlayerController::Instance.get();
    return pc ? pc->_playerActor.get() : nullptr;
}
}  // namespace

void GameHUD::OnCreate() {
    EventManager::onPlayerHpChanged.Register(this, &GameHUD::OnHpChanged);
    EventManager::onPlayerMpChanged.Register(this, &GameHUD::OnMpChanged);
    EventManager::onPlayerPotionsCountChanged.Register(this, &GameHUD::OnPotionCountChanged);
    EventManager::onPlayerBaseAtkChanged.Register(this, &GameHUD::OnBaseAtkChanged);
    EventManager::onPlayerMoneyChanged.Register(this, &GameHUD::OnMoneyChanged);
    // This override replaces BaseUI::OnCreate, which would have called Init.
    Init();
}

void GameHUD::OnStart() {
    // Without these calls the labels would keep their authored text until the first event.
    OnHpChanged(0);
    OnMpChanged(0);
    OnBaseAtkChanged(0);
    OnPotionCountChanged(0);
    OnMoneyChanged(0);
}

void GameHUD::OnUpdate() {
    Main* main = Main::Instance.get();
    if (!main || main->_state != Main::GameState::Game || !_playtimeText) return;
    // As the timer's text rounds them.
    const auto shown = [main](float t) {
        // 12.3456 seconds gives 12346 with milliseconds shown and 12 without.
        return main->_showMilliseconds ? static_cast<int64_t>(std::llround(static_cast<double>(t) * 1000.0))
                                       : static_cast<int64_t>(std::floor(static_cast<double>(t)));
    };
    // Holds the display switches too, so turning milliseconds or laps on or off renews the text
    // even if the times stand still.
    const ClockShown now{shown(main->_playtime), shown(Main::_totalLapTime), Main::_lapCount, StageManager::s_resetStage,
                         main->_showMilliseconds, main->_showLapCounter};
    // Empty at first, and an empty optional equals no value, so the first frame of play writes the
    // text.
    if (_clockShown == now) return;
    _clockShown = now;
    main->WritePlaytime(_playtimeBuffer);
    _playtimeText->SetTextString(_playtimeBuffer);
}

void GameHUD::OnDestroy() {
    EventManager::onPlayerHpChanged.Unregister(this, &GameHUD::OnHpChanged);
    EventManager::onPlayerMpChanged.Unregister(this, &GameHUD::OnMpChanged);
    EventManager::onPlayerPotionsCountChanged.Unregister(this, &GameHUD::OnPotionCountChanged);
    EventManager::onPlayerBaseAtkChanged.Unregister(this, &GameHUD::OnBaseAtkChanged);
    EventManager::onPlayerMoneyChanged.Unregister(this, &GameHUD::OnMoneyChanged);
}

void GameHUD::OnHpChanged(int) {
    PlayerActor* knight = Knight();
    if (knight && _hpText) _hpText->SetText(knight->_hp, knight->_maxHP);
}

void GameHUD::OnMpChanged(float) {
    PlayerActor* knight = Knight();
    // Rounded down, so 7.9 shows as 7 and a point shows only once it is whole.
    if (knight && _mpText) _mpText->SetText(static_cast<int>(std::floor(knight->_mp)), knight->_maxMp);
}

void GameHUD::OnPotionCountChanged(int) {
    PlayerController* pc = PlayerController::Instance.get();
    if (pc && _potionsText) _potionsText->SetText(pc->_potionsCount, pc->_maxPotions);
}

void GameHUD::OnBaseAtkChanged(int) {
    PlayerActor* knight = Knight();
    if (!knight || !_baseAtkText) return;
    const BaseWeapon* weapon = knight->_weapon.get();
    // The label shows the sum: a base of 5 with a weapon of 7 gives 12, and without a weapon 5.
    _baseAtkText->SetText(knight->_baseAtk + (weapon ? weapon->_attackPower : 0));
}

void GameHUD::OnMoneyChanged(int) {
    PlayerController* pc = PlayerController::Instance.get();
    if (pc && _moneyText) _moneyText->SetText(pc->_money);
}

}  // namespace hk
