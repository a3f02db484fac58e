/*
 * Holds a radius, marks the shape changed when it is set, and builds one circle from it.
 */
#include "platform/physics/circle_collider.h"

#include "platform/physics/shape_builder.h"

namespace hk {

void CircleCollider::SetRadius(float radius) {
    _radius = radius;
    MarkShapeChanged();
}

void CircleCollider::BuildShapes(ShapeBuilder& builder) const { builder.AddCircle(offset(), _radius); }

}  // namespace hk
