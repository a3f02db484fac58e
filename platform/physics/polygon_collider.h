#pragma once
// Closed outline in the object's local space; concave outlines are split into triangles.

#include "platform/physics/collider.h"

#include <vector>

namespace hk {

class TypeRegistry;

class PolygonCollider final : public Collider {
public:
    /// Level data: _points and the Collider fields.
    static void RegisterType(TypeRegistry& r);

    PolygonCollider() = default;

    /// Corners of one simple outline, in either winding, before the offset and scale.
    const std::vector<Vec2>& points() const { return _points; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildShapes(ShapeBuilder& builder) const override;

private:
    std::vector<Vec2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace hk
