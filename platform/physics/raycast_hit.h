#pragma once
// One result of a ray or circle cast.

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace hk {

class Collider;
class RigidBody;

struct RaycastHit {
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;  // empty for a static collider
    Vec2 point{0, 0};          // on the hit surface, world units
    Vec2 normal{0, 0};         // surface normal at the point, facing the cast
    float distance = 0;        // travel along the direction before contact
};

}  // namespace hk
