#pragma once
// An ability pick-up. One whose ability the player already has never appears: it removes
// itself at creation, before it is registered or set up.

#include "game/items/ability_id.h"
#include "game/items/base_collectable.h"

namespace hk {

class AbilityUnlock : public BaseCollectable {
public:
    AbilityId _ability = AbilityId::Undefined;

    /// A player controller exists and has unlocked _ability.
    bool Unlocked() const;
    void Activate() override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
};

}  // namespace hk
