/*
 * Builds a capsule from its full size and direction as two end circles with a box between them, or
 * as one circle when no straight part remains.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/physics/shape_builder.h"

#include <algorithm>

namespace hk {

void CapsuleCollider::SetSize(Vec2 size) {
    _size = size;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    _direction = direction;
    MarkShapeChanged();
}

void CapsuleCollider::BuildShapes(ShapeBuilder& builder) const {
    const bool vertical = _direction == CapsuleDirection::Vertical;
    const float across = vertical ? _size.x : _size.y;
    const float along = vertical ? _size.y : _size.x;
    const float r = across * 0.5f;
    // A vertical 0.5 x 1 gives r 0.25 and half 0.25; for 1 x 0.5 half would be -0.25 and is
    // clamped to 0.
    const float half = std::max(along * 0.5f - r, 0.0f);  // a short capsule is a circle
    const Vec2 axis = vertical ? Vec2(0, half) : Vec2(half, 0);
    builder.AddCircle(offset() + axis, r);
    if (half > 0) {
        builder.AddCircle(offset() - axis, r);
        builder.AddBox(offset(), vertical ? Vec2(across, 2 * half) : Vec2(2 * half, across), 0);
    }
}

}  // namespace hk
