/*
 * Recomputes a layer's place from its camera each time, so no error builds up.
 */
#include "platform/render/parallax_layer.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

#include <cmath>

namespace hk {

void ParallaxLayer::Follow() {
    const Transform* camera = transform().parent();
    if (!camera) return;
    const Vec3 cam = camera->position();
    Vec2 local = _origin - _scroll * Vec2(cam.x, cam.y);
    // Keeps x within half a repeat of the origin: repeat 10 turns -23 into -3, as round(-2.3) is
    // -2.
    if (_repeatWidth > 0) local.x -= _repeatWidth * std::round((local.x - _origin.x) / _repeatWidth);
    transform().SetLocalPosition({local.x, local.y, transform().localPosition().z});
}

}  // namespace hk
