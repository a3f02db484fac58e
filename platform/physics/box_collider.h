#pragma once
// Axis-aligned box in the object's local space.

#include "platform/physics/collider.h"

namespace hk {

class TypeRegistry;

class BoxCollider final : public Collider {
public:
    /// Level data: _size and the Collider fields.
    static void RegisterType(TypeRegistry& r);

    BoxCollider() = default;

    /// Full width and height before the object's scale (default 1 x 1).
    /// World units, before the object's scale.
    Vec2 size() const { return _size; }
    void SetSize(Vec2 size);
    /// Rounding of the corners inside the size, world units (default 0: sharp). Contacts and bounds follow the
    /// rounded outline; ray and shape casts meet the core, up to the radius inside it.
    float edgeRadius() const { return _edgeRadius; }
    void SetEdgeRadius(float radius);

protected:
    void BuildShapes(ShapeBuilder& builder) const override;

private:
    Vec2 _size{1, 1};
    float _edgeRadius = 0;
};

}  // namespace hk
