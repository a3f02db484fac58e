#pragma once
// A weapon that also shakes the camera when used.

#include "game/combat/base_weapon.h"

namespace hk {

class TypeRegistry;

class BaseAbility : public BaseWeapon {
public:
    float _screenShakeDuration = 0.25f;
    float _screenShakeIntensity = 0.25f;

    void Use() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
