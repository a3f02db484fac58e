#pragma once
// An ability that conjures a platform: a projectile that does not move, placed at the spawn
// point's position. One at a time: each use kills the platform still out before the next.
//
// Rules chosen here: without a spawn point the platform appears at the ability's own position.

#include "game/combat/base_ability.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"

namespace hk {

class BaseProjectile;
class TypeRegistry;

class StrokeAbility : public BaseAbility {
public:
    TemplateRef _platformPrefab;
    /// Where the platform is placed (its object's position).
    Ref<GameObject> _platformSpawnPoint;
    /// The platform currently out, if any.
    Ref<BaseProjectile> _platform;

    void Use() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
