#pragma once
// Open chain of segments in the object's local space. Each segment is solid from both sides.

#include "platform/physics/collider.h"

#include <vector>

namespace hk {

class TypeRegistry;

class EdgeCollider final : public Collider {
public:
    /// Level data: _points and the Collider fields.
    static void RegisterType(TypeRegistry& r);

    EdgeCollider() = default;

    /// Chain vertices before the offset and scale; fewer than two give no shape.
    const std::vector<Vec2>& points() const { return _points; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildShapes(ShapeBuilder& builder) const override;

private:
    std::vector<Vec2> _points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace hk
