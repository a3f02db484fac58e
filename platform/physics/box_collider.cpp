/*
 * Keeps a box's size and edge radius; a change marks the shape, and BuildShapes adds one box at
 * the offset.
 */
#include "platform/physics/box_collider.h"

#include "platform/physics/shape_builder.h"

namespace hk {

void BoxCollider::SetSize(Vec2 size) {
    _size = size;
    MarkShapeChanged();
}

void BoxCollider::SetEdgeRadius(float radius) {
    _edgeRadius = radius;
    MarkShapeChanged();
}

void BoxCollider::BuildShapes(ShapeBuilder& builder) const { builder.AddBox(offset(), _size, 0, _edgeRadius); }

}  // namespace hk
