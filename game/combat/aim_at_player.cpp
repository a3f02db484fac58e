/*
 * Fills a weapon's empty _attackTarget with the player's actor, checking on every update; a target
 * already set is left alone.
 */
#include "game/combat/aim_at_player.h"

#include "game/combat/base_weapon.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void AimAtPlayer::RegisterType(TypeRegistry& r) {
    r.Component<AimAtPlayer>("AimAtPlayer").Field("_weapon", &AimAtPlayer::_weapon);
}

void AimAtPlayer::OnStart() {
    if (!_weapon) _weapon = gameObject().GetComponent<BaseWeapon>();
    // Checks at once, so the target can be set before this component's first regular update.
    OnUpdate();
}

void AimAtPlayer::OnUpdate() {
    BaseWeapon* weapon = _weapon.get();
    if (!weapon || weapon->_attackTarget) return;
    if (const PlayerController* pc = PlayerController::Instance.get()) weapon->_attackTarget = pc->_playerActor.get();
}

}  // namespace hk
