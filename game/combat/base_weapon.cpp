#include "game/combat/base_weapon.h"

#include "platform/data/type_registry.h"

namespace hk {

void BaseWeapon::RegisterType(TypeRegistry& r) {
    r.Component<BaseWeapon>("BaseWeapon").Base<BaseUsable>().Field("_attackPower", &BaseWeapon::_attackPower);
}

}  // namespace hk
