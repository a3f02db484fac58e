/*
 * Links a pick-up to the player controller's abilities: creation looks _ability up in the unlocked
 * set, and a collected item hands the same value to UnlockAbility. With no controller, collecting
 * it unlocks nothing.
 */
#include "game/items/ability_unlock.h"

#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void AbilityUnlock::RegisterType(TypeRegistry& r) {
    r.Enum<AbilityId>("AbilityId")
        .Value("Undefined", AbilityId::Undefined)
        .Value("DoubleJump", AbilityId::DoubleJump)
        .Value("Glide", AbilityId::Glide)
        .Value("Stroke1", AbilityId::Stroke1)
        .Value("Cut1", AbilityId::Cut1);
    r.Component<AbilityUnlock>("AbilityUnlock").Base<BaseCollectable>().Field("_ability", &AbilityUnlock::_ability);
}

bool AbilityUnlock::Unlocked() const {
    const PlayerController* pc = PlayerController::Instance.get();
    // A null controller gives false, so an item created before the controller exists stays;
    // nothing here checks again later.
    return pc && pc->_unlockedAbilities.contains(_ability);
}

void AbilityUnlock::OnCreate() {
    if (Unlocked()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    BaseCollectable::OnCreate();
}

void AbilityUnlock::Activate() {
    if (PlayerController* pc = Controller()) pc->UnlockAbility(_ability);
}

}  // namespace hk
