/*
 * Wraps the base actor's operations with the events that announce them. The base call comes first,
 * so a listener reading the actor sees the new state. A death by damage is announced in
 * TakeDamage, and OnDeathComplete later asks the controller to bring the player back; Respawn is a
 * separate, delayed request.
 */
#include "game/player/player_actor.h"

#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/player/player_controller.h"
#include "platform/data/type_registry.h"

namespace hk {

void PlayerActor::RegisterType(TypeRegistry& r) {
    r.Component<PlayerActor>("PlayerActor")
        .Base<BaseActor>()
        .Field("_respawnDelay", &PlayerActor::_respawnDelay)
        .Operation("Respawn", &PlayerActor::Respawn);
}

void PlayerActor::Attack() {
    if (_hp > 0) BaseActor::Attack();
}

void PlayerActor::Heal(int amount) {
    BaseActor::Heal(amount);
    EventManager::onPlayerHpChanged.Dispatch(amount);
}

void PlayerActor::TakeDamage(int amount, BaseEntity* source, bool playDeathSound) {
    if (_hp <= 0) return;
    BaseActor::TakeDamage(amount, source, playDeathSound);
    // Healing and damage share this event and send the plain amount: Heal(5) and a hit of 5 both
    // send 5, so a listener must read _hp to tell them apart.
    EventManager::onPlayerHpChanged.Dispatch(amount);
    // The check on entry means only the hit that ends the hit points gets here with none left, so
    // further hits do not announce the death again.
    if (_hp <= 0) EventManager::onPlayerDeath.Dispatch();
}

void PlayerActor::AddMp(float amount) {
    BaseActor::AddMp(amount);
    EventManager::onPlayerMpChanged.Dispatch(amount);
}

void PlayerActor::ConsumeMp(float amount) {
    BaseActor::ConsumeMp(amount);
    // Zero or less still reaches the base but is not announced, unlike in AddMp.
    if (amount > 0) EventManager::onPlayerMpChanged.Dispatch(amount);
}

void PlayerActor::AddMaxHp(int amount) {
    BaseActor::AddMaxHp(amount);
    if (amount > 0) EventManager::onPlayerMaxHpChanged.Dispatch(amount);
}

void PlayerActor::AddMaxMp(float amount) {
    BaseActor::AddMaxMp(amount);
    if (amount > 0) EventManager::onPlayerMaxMpChanged.Dispatch(amount);
}

void PlayerActor::AddBaseAtk(int amount) {
    BaseActor::AddBaseAtk(amount);
    EventManager::onPlayerBaseAtkChanged.Dispatch(amount);
}

void PlayerActor::OnDeathComplete() {
    if (_hp > 0) return;
    // Only the actor the controller holds may start the return; the death of another PlayerActor
    // moves nobody.
    if (PlayerController* pc = PlayerController::Instance.get(); pc && pc->_playerActor.get() == this)
        pc->ReturnAfterDeath();
}

void PlayerActor::Respawn() {
    DelayCall(
        [] {
            const Main* main = Main::Instance.get();
            EventManager::RespawnPlayer.Dispatch(main ? main->_entryPointId : 0);
        },
        _respawnDelay);
}

}  // namespace hk
