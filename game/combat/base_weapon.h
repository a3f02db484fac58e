#pragma once
// The weapon an actor carries. Only what others read of it so far is here: the HUD adds its
// attack power to the owner's base attack. Using, hitting and launching come with combat.

#include "game/entities/base_entity.h"

namespace hk {

class BaseWeapon : public BaseEntity {
public:
    /// Damage before the owner's base attack is added.
    int _attackPower = 1;
};

}  // namespace hk
