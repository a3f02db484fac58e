/*
 * Adds touch damage, weapon turning and a shared list of enemies to the common actor. Collision
 * enter and stay both lead to HandleTouchDamage, so a lasting contact is tried again each time it
 * is reported.
 */
#include "game/characters/base_enemy_actor.h"

#include "game/combat/base_weapon.h"
#include "game/flow/gameplay_utils.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

#include <algorithm>

namespace hk {

void BaseEnemyActor::RegisterType(TypeRegistry& r) {
    r.Component<BaseEnemyActor>("BaseEnemyActor")
        .Base<BaseActor>()
        .Field("_hasTouchDamage", &BaseEnemyActor::_hasTouchDamage);
}

void BaseEnemyActor::OnCreate() {
    BaseActor::OnCreate();
    // The list holds plain pointers, so OnDestroy must take this one out or readers would follow a
    // dead actor.
    _enemyActors.push_back(this);
}

void BaseEnemyActor::OnDestroy() {
    BaseActor::OnDestroy();
    auto it = std::find(_enemyActors.begin(), _enemyActors.end(), this);
    if (it != _enemyActors.end()) _enemyActors.erase(it);
}

void BaseEnemyActor::OnCollisionEnter(const Collision& collision) { HandleTouchDamage(collision); }

void BaseEnemyActor::OnCollisionStay(const Collision& collision) { HandleTouchDamage(collision); }

void BaseEnemyActor::HandleTouchDamage(const Collision& collision) {
    // An enemy that is itself invulnerable deals no touch damage.
    if (!_hasTouchDamage || _invulTimer > 0) return;
    const Collider* other = collision.collider.get();
    const PlayerController* pc = PlayerController::Instance.get();
    const PlayerActor* knight = pc ? pc->_playerActor.get() : nullptr;
    // Most contacts are the ground's and other creatures': only the knight's own body can lead to it.
    if (!other || !knight || other->attachedRigidbody() != knight->_rigidBody.get()) return;
    PlayerActor* player = other->gameObject().GetComponentInParent<PlayerActor>();
    // This gate covers the push as well: a knight who can't be hurt is not shoved either.
    if (!player || !player->CanTakeDamage()) return;
    player->TakeDamage(_baseAtk, this, true);
    // The offset runs from enemy to knight, so the push leads away from the enemy.
    GameplayUtils::Push(player, player->transform().position() - transform().position(), TOUCH_PUSH, TOUCH_PUSH, false,
                        true);
}

void BaseEnemyActor::UpdateFacing() {
    BaseActor::UpdateFacing();
    // A facing of 0 counts as right. As _weaponFacing starts at 0, the first call always gets past
    // the comparison and sets the weapon's side.
    const int facing = _facingDir >= 0 ? 1 : -1;
    if (facing == _weaponFacing) return;
    _weaponFacing = facing;
    if (BaseWeapon* weapon = _weapon.get()) weapon->SetFacing(facing > 0);
}

}  // namespace hk
