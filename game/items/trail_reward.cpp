/*
 * Grants a stored setting: taking the item unlocks the blade trail, and creation reads that same
 * flag, so an earned reward destroys its object before the base set-up, even after a restart.
 */
#include "game/items/trail_reward.h"

#include "game/items/item_feedback.h"
#include "game/player/blade_trail.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void TrailReward::RegisterType(TypeRegistry& r) {
    r.Component<TrailReward>("TrailReward").Base<BaseCollectable>().Field("_rewardName", &TrailReward::_rewardName);
}

void TrailReward::OnCreate() {
    if (BladeTrail::Unlocked()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    BaseCollectable::OnCreate();
}

void TrailReward::Activate() {
    BladeTrail::Unlock();
    ItemFeedback::Throw(_rewardName + "!\n<size=70%>switch it in Settings</size>", Color{1, 0.75f, 0.35f, 1});
}

}  // namespace hk
