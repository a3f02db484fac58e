/*
 * Narrows trigger contacts down to the player's body with the required sword length, then hands
 * _id to AchievementManager. It remembers no earlier entry: each match asks again, and the manager
 * drops repeats.
 */
#include "game/flow/achievement_trigger.h"

#include "game/flow/achievement_manager.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace hk {

void AchievementTrigger::RegisterType(TypeRegistry& r) {
    r.Component<AchievementTrigger>("AchievementTrigger")
        .Field("_id", &AchievementTrigger::_id)
        .Field("_requiredSwordLength", &AchievementTrigger::_requiredSwordLength);
}

void AchievementTrigger::OnTriggerEnter(Collider& other) {
    if (_requiredSwordLength < 0 || !StageManager::Instance) return;
    PlayerController* pc = PlayerController::Instance.get();
    if (!pc || !pc->_playerActor || !pc->_sword) return;
    const RigidBody* body = other.attachedRigidbody();
    // Comparing the body's object lets any collider attached to that body count.
    if (!body || &body->gameObject() != &pc->_playerActor->gameObject()) return;
    // The match is exact: with 2 required, a length of 3 unlocks nothing.
    if (pc->_sword->length() != _requiredSwordLength) return;
    if (AchievementManager* achievements = AchievementManager::Instance.get()) achievements->UnlockAchievement(_id);
}

}  // namespace hk
