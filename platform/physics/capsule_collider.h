#pragma once
// Capsule (a box with round ends) in the object's local space, made of two circles and a box.

#include "platform/physics/collider.h"

namespace hk {

class TypeRegistry;

enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider final : public Collider {
public:
    /// Level data: _size, _direction (Vertical, Horizontal) and the Collider fields.
    static void RegisterType(TypeRegistry& r);

    CapsuleCollider() = default;

    /// Full width and height before the object's scale, ends included (default 0.5 x 1).
    /// World units, before the object's scale.
    Vec2 size() const { return _size; }
    void SetSize(Vec2 size);
    /// Which way the round ends face (default vertical: ends at top and bottom).
    CapsuleDirection direction() const { return _direction; }
    void SetDirection(CapsuleDirection direction);

protected:
    void BuildShapes(ShapeBuilder& builder) const override;

private:
    Vec2 _size{0.5f, 1.0f};
    CapsuleDirection _direction = CapsuleDirection::Vertical;
};

}  // namespace hk
