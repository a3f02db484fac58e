#pragma once
// Turns a collider's shapes, given in its object's local space, into Box2D fixtures on a body.
// Internal to the physics components.

#include "platform/physics/affine2.h"

#include <box2d/b2_fixture.h>

#include <vector>

class b2Body;

namespace hk {

class ShapeBuilder {
public:
    /// Fixtures go on `body` with `def`'s material, filter and user data; their pointers are added to `out`.
    ShapeBuilder(b2Body& body, const b2FixtureDef& def, std::vector<b2Fixture*>& out)
        : _body(&body), _def(def), _out(&out) {}

    /// Map from the coordinates the next shapes are given in to the body's frame.
    void SetFrame(const Affine2& toBody) { _frame = toBody; }

    /// Any simple polygon; concave or large ones are split into triangles. Degenerate ones are skipped.
    void AddPolygon(const Vec2* points, int count);
    /// Box of `size` around `center`, turned by `angleDegrees`. With `edgeRadius` its corners
    /// are rounded by that much within the same outline, so it slides over seams between boxes.
    void AddBox(Vec2 center, Vec2 size, float angleDegrees, float edgeRadius = 0);
    /// Radius scaled by the larger axis scale of the frame.
    void AddCircle(Vec2 center, float radius);
    /// Two-sided segment; too-short ones are skipped.
    void AddSegment(Vec2 from, Vec2 to);

    /// Shapes left out because they reach past kMaxShapeExtent or are not finite.
    int refused() const { return _refused; }

private:
    void AddConvex(const Vec2* bodyPoints, int count);
    void Create(const b2Shape& shape);

    b2Body* _body;
    b2FixtureDef _def;
    std::vector<b2Fixture*>* _out;
    Affine2 _frame;
    int _refused = 0;
    float _skin = 0;  // rounding of the polygons being built, in the body's units
};

}  // namespace hk
