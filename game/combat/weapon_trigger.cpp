/*
 * Passes trigger entries on to the nearest weapon above this object by calling its OnTriggerEnter
 * directly.
 */
#include "game/combat/weapon_trigger.h"

#include "game/combat/base_weapon.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"

namespace hk {

void WeaponTrigger::RegisterType(TypeRegistry& r) { r.Component<WeaponTrigger>("WeaponTrigger"); }

void WeaponTrigger::OnTriggerEnter(Collider& other) {
    // A weapon on this very object hears the overlap itself.
    if (gameObject().GetComponent<BaseWeapon>()) return;
    // The search starts at the parent, this object having just been ruled out; a root object has
    // nobody to tell.
    const Transform* parent = transform().parent();
    if (!parent) return;
    if (BaseWeapon* weapon = parent->gameObject().GetComponentInParent<BaseWeapon>()) weapon->OnTriggerEnter(other);
}

}  // namespace hk
