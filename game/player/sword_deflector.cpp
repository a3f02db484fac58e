/*
 * Turns an enemy projectile that touches the blade into the knight's own shot. Each overlap passes
 * through a chain of early exits, and only a live, deflectable shot the knight does not own yet
 * reaches Deflect and the sound. Without a living knight nothing happens.
 */
#include "game/player/sword_deflector.h"

#include "game/combat/base_projectile.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"

namespace hk {

void SwordDeflector::RegisterType(TypeRegistry& r) {
    r.Component<SwordDeflector>("SwordDeflector")
        .Field("_deflectForce", &SwordDeflector::_deflectForce).Within(1000)
        .Field("_shotLayer", &SwordDeflector::_shotLayer).AtLeast(-1).AtMost(31)
        .Field("_sfx", &SwordDeflector::_sfx)
        .Field("_volume", &SwordDeflector::_volume).AtLeast(0).AtMost(1);
}

void SwordDeflector::OnTriggerEnter(Collider& other) {
    const PlayerController* pc = PlayerController::Instance.get();
    PlayerActor* knight = pc ? pc->_playerActor.get() : nullptr;
    if (!knight || !knight->_isAlive()) return;
    // The collider may sit on a child of the projectile's object, so the search goes up through
    // the parents.
    BaseProjectile* shot = other.gameObject().GetComponentInParent<BaseProjectile>();
    // A shot the knight already sent back may meet the blade again.
    if (!shot || !shot->_isAlive() || shot->_owner.get() == knight) return;
    if (!shot->_canBeDeflected) return;
    // Layer 0 counts as a set layer; only a negative value such as -1 takes the blade's own.
    shot->Deflect(knight, _deflectForce, _shotLayer >= 0 ? _shotLayer : gameObject().layer());
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfx, _volume);
}

}  // namespace hk
