#pragma once
// A trigger area that unlocks an achievement when the knight's body enters it while the sword
// has a given form. A negative `_requiredSwordLength` switches it off.

#include "game/flow/achievement_id.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

namespace hk {

class TypeRegistry;

class AchievementTrigger : public Behaviour, public ITriggerListener {
public:
    AchievementId _id = AchievementId::COMPLETE_STAGE_1;
    int _requiredSwordLength = -1;

    /// The knight's own colliders only: the sword and other bodies pass unheard.
    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
