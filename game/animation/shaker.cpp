/*
 * Remembers the local position at creation and places each jitter relative to that, not to the
 * previous one, so offsets never add up and the decoration cannot wander off.
 */
#include "game/animation/shaker.h"

#include "platform/core/transform.h"
#include "platform/data/type_registry.h"

namespace hk {

void Shaker::RegisterType(TypeRegistry& r) {
    r.Component<Shaker>("Shaker").Field("_shakeIntensity", &Shaker::_shakeIntensity);
}

void Shaker::OnCreate() { _origin = transform().localPosition(); }

void Shaker::OnUpdate() {
    if (_shakeIntensity <= 0) return;
    const Vec2 r = s_random.InsideUnitCircle();
    transform().SetLocalPosition({_origin.x + r.x * _shakeIntensity, _origin.y + r.y * _shakeIntensity, _origin.z});
}

}  // namespace hk
