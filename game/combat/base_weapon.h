#pragma once
// The weapon an actor carries. Only what others read of it so far is here: the HUD adds its
// attack power to the owner's base attack. Hitting and launching come with combat.

#include "game/combat/base_usable.h"

namespace hk {

class TypeRegistry;

class BaseWeapon : public BaseUsable {
public:
    /// Damage before the owner's base attack is added.
    int _attackPower = 1;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
