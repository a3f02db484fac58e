/*
 * Stores a polygon outline and hands ShapeBuilder a copy moved by the collider's offset, so the
 * stored points stay as set.
 */
#include "platform/physics/polygon_collider.h"

#include "platform/physics/shape_builder.h"

namespace hk {

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
    _points = std::move(points);
    MarkShapeChanged();
}

void PolygonCollider::BuildShapes(ShapeBuilder& builder) const {
    std::vector<Vec2> shifted(_points);
    for (Vec2& p : shifted) p += offset();
    builder.AddPolygon(shifted.data(), static_cast<int>(shifted.size()));
}

}  // namespace hk
