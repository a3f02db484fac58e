#pragma once
// A weapon whose use fires a projectile from the pool: at _attackTarget's collider centre when
// it has one with a body, else along the launcher's forward axis (so its turn in the level
// decides). Firing charges no magic and sets no cooldown; the shot takes the launcher's layer
// and the owner recoils from it.

#include "game/combat/base_weapon.h"
#include "platform/data/template_ref.h"

namespace hk {

class TypeRegistry;

class BaseProjectileLauncher : public BaseWeapon {
public:
    TemplateRef _projectilePrefab;
    float _fireForce = 10;

    void Use() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
