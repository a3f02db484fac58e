#pragma once
// Carries the overlaps of a trigger below a weapon (usually the weapon's visual) to that
// weapon: the physics tells only the trigger's own object. With the visual the trigger is
// switched on and off and turned with the owner's facing, so the weapon strikes only while it
// shows and on the side it shows.

#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

namespace hk {

class TypeRegistry;

class WeaponTrigger : public Behaviour, public ITriggerListener {
public:
    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
