/*
 * Use runs the base ability's use, clears the previous platform, then launches a new one with a
 * zero vector so that it stays put.
 */
#include "game/combat/stroke_ability.h"

#include "game/combat/base_projectile.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void StrokeAbility::RegisterType(TypeRegistry& r) {
    r.Component<StrokeAbility>("StrokeAbility")
        .Base<BaseAbility>()
        .Field("_platformPrefab", &StrokeAbility::_platformPrefab).TemplateOf<BaseProjectile>()
        .Field("_platformSpawnPoint", &StrokeAbility::_platformSpawnPoint)
        .Field("_platform", &StrokeAbility::_platform);
}

void StrokeAbility::Use() {
    BaseAbility::Use();
    // Must come before _platform is overwritten below, since that is the reference used to find
    // the old platform.
    if (BaseProjectile* old = _platform.get()) old->TriggerKill();
    const GameObject* at = _platformSpawnPoint.get();
    const Vec3 pos = at ? at->transform().position() : transform().position();
    _platform = LaunchProjectile(_platformPrefab, Vec3(0), pos, false);
}

}  // namespace hk
