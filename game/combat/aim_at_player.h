#pragma once
// Level wiring for a launcher in a level scene: the knight lives in the first scene, which a
// level's data cannot name, so this sets the launcher's _attackTarget to the player's actor
// whenever it is empty (at the first frame, and again after a restart made a new knight).

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class BaseWeapon;
class TypeRegistry;

class AimAtPlayer : public Behaviour {
public:
    /// The launcher to aim; the first BaseWeapon on this object when unset.
    Ref<BaseWeapon> _weapon;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace hk
