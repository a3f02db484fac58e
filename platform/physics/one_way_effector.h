#pragma once
// Makes the colliders on its object one-way platforms: bodies pass from below and from the
// sides and are held from above. "Above" is the object's up axis turned by rotationalOffset;
// a contact is held when, at its first touch, its normal lies within surfaceArc of that axis
// and the other body is not moving away from the surface. That choice lasts for the whole
// contact, so a body passing through never pops out half way.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hk {

class TypeRegistry;

class OneWayEffector final : public Component {
public:
    /// Level data: _useOneWay, _surfaceArc, _rotationalOffset.
    static void RegisterType(TypeRegistry& r);

    OneWayEffector() = default;

    /// With one-way off the colliders are plain solid colliders.
    bool useOneWay() const { return _useOneWay; }
    void SetUseOneWay(bool on) { _useOneWay = on; }
    /// Full angle in degrees, centred on the surface direction, of normals that hold (default 180).
    float surfaceArc() const { return _surfaceArc; }
    void SetSurfaceArc(float degrees) { _surfaceArc = degrees; }
    /// Turn of the surface direction from the object's up axis, degrees counter-clockwise.
    float rotationalOffset() const { return _rotationalOffset; }
    void SetRotationalOffset(float degrees) { _rotationalOffset = degrees; }

    /// World direction out of the holding side.
    Vec2 surfaceNormal() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind(bool on);

    bool _useOneWay = true;
    float _surfaceArc = 180;
    float _rotationalOffset = 0;
};

}  // namespace hk
