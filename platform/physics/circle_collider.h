#pragma once
// Circle in the object's local space; the object's larger axis scale scales the radius.

#include "platform/physics/collider.h"

namespace hk {

class TypeRegistry;

class CircleCollider final : public Collider {
public:
    /// Level data: _radius and the Collider fields.
    static void RegisterType(TypeRegistry& r);

    CircleCollider() = default;

    /// Before the object's scale (default 0.5).
    /// World units, before the object's scale.
    float radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    void BuildShapes(ShapeBuilder& builder) const override;

private:
    float _radius = 0.5f;
};

}  // namespace hk
