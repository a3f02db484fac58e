#pragma once
// The trial cave's reward: the ember of the deep. Taking it unlocks the ember trail behind the
// blade (BladeTrail), kept in settings and chosen on the settings page; it gives the run
// nothing else. Once earned it is not laid out again: the altar stands empty.

#include "game/items/base_collectable.h"

#include <string>

namespace hk {

class TypeRegistry;

class TrailReward : public BaseCollectable {
public:
    /// What the floating text calls the reward.
    std::string _rewardName = "Ember trail";

    void Activate() override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
};

}  // namespace hk
