/*
 * Turns the points into one segment for each neighbouring pair, so four points give three segments
 * and one gives none.
 */
#include "platform/physics/edge_collider.h"

#include "platform/physics/shape_builder.h"

namespace hk {

void EdgeCollider::SetPoints(std::vector<Vec2> points) {
    _points = std::move(points);
    MarkShapeChanged();
}

void EdgeCollider::BuildShapes(ShapeBuilder& builder) const {
    for (size_t i = 1; i < _points.size(); ++i) builder.AddSegment(_points[i - 1] + offset(), _points[i] + offset());
}

}  // namespace hk
