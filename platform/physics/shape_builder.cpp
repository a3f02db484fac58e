#include "platform/physics/shape_builder.h"

#include "platform/physics/physics_values.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace hk {

namespace {

// Box2D welds closer points and refuses slivers; anything below this is not worth a fixture.
constexpr float kMinLength = b2_linearSlop;
// With Box2D's default slop of 0.005 this is 0.000025 square units.
constexpr float kMinArea = b2_linearSlop * b2_linearSlop;

// Box2D takes a turning body's inertia about its centre of mass as the inertia about its origin
// less m·d², in floats: shapes small beside their distance from the body leave nothing, or less,
// and it aborts. Worked out as it will (the new fixture first, as it heads the list), with room
// to spare for rounding.
bool LeavesInertia(const b2Body& body, const b2Shape& shape, float density) {
    if (body.GetType() != b2_dynamicBody || density <= 0) return true;
    b2MassData added;
    shape.ComputeMass(&added, density);
    float mass = added.mass, inertia = added.I;
    b2Vec2 center = added.mass * added.center;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0) continue;
        b2MassData md;
        f->GetMassData(&md);
        mass += md.mass;
        center += md.mass * md.center;
        inertia += md.I;
    }
    if (!(inertia > 0) || !(mass > 0)) return true;
    center *= 1.0f / mass;
    return inertia - mass * b2Dot(center, center) > inertia * 1e-5f;
}

// Twice the signed area of o, a, b: positive when b lies left of the line from o to a. For (0,0),
// (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for counter-clockwise order: a unit square gives 1, and -1 when reversed.
float SignedArea(const Vec2* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

// Zero turns pass, so extra points along a straight edge do not force a split.
bool IsConvexCcw(const Vec2* p, int n) {
    for (int i = 0; i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
    return true;
}

// Finite and within reach: Box2D squares coordinates, and past this the squares overflow.
bool Usable(Vec2 p) { return std::fabs(p.x) <= kMaxShapeExtent && std::fabs(p.y) <= kMaxShapeExtent; }

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool InsideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

// The tolerance is absolute near zero and relative for large values: 0.00001 at 0, but 0.01 at
// 999. NaN never compares as near.
bool Affine2::NearlyEquals(const Affine2& o) const {
    auto near = [](Vec2 x, Vec2 y) {
        const Vec2 d = glm::abs(x - y);
        const Vec2 m = glm::max(glm::abs(x), glm::abs(y));
        return d.x <= 1e-5f * (1 + m.x) && d.y <= 1e-5f * (1 + m.y);
    };
    return near(a, o.a) && near(b, o.b) && near(t, o.t);
}

void ShapeBuilder::AddPolygon(const Vec2* points, int count) {
    // Kept: a pooled entity's collider is built again each time it comes back.
    static thread_local std::vector<Vec2> p;
    p.clear();
    p.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2 q = _frame.Apply(points[i]);
        if (!Usable(q)) {  // Box2D aborts on such a shape
            ++_refused;
            return;
        }
        if (!p.empty() && glm::distance(p.back(), q) < kMinLength) continue;
        p.push_back(q);
    }
    while (p.size() > 1 && glm::distance(p.front(), p.back()) < kMinLength) p.pop_back();
    int n = static_cast<int>(p.size());
    if (n < 3) return;
    const float area = SignedArea(p.data(), n);
    if (std::fabs(area) < kMinArea || !std::isfinite(area)) return;
    if (area < 0) std::reverse(p.begin(), p.end());  // a mirroring scale turns the winding

    if (n <= b2_maxPolygonVertices && IsConvexCcw(p.data(), n)) {
        AddConvex(p.data(), n);
        return;
    }
    // Ear clipping: fine for the small outlines level data draws.
    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i;
    int guard = 0;
    while (idx.size() > 3 && guard++ < 4 * n * n) {
        const int m = static_cast<int>(idx.size());
        bool clipped = false;
        for (int i = 0; i < m; ++i) {
            const Vec2 a = p[static_cast<size_t>(idx[static_cast<size_t>((i + m - 1) % m)])];
            const Vec2 b = p[static_cast<size_t>(idx[static_cast<size_t>(i)])];
            const Vec2 c = p[static_cast<size_t>(idx[static_cast<size_t>((i + 1) % m)])];
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (int j = 0; j < m && empty; ++j) {
                const int v = idx[static_cast<size_t>(j)];
                const Vec2 q = p[static_cast<size_t>(v)];
                if (q == a || q == b || q == c) continue;
                empty = !InsideTriangle(q, a, b, c);
            }
            if (!empty) continue;
            const std::array<Vec2, 3> tri{a, b, c};
            if (std::fabs(SignedArea(tri.data(), 3)) >= kMinArea) AddConvex(tri.data(), 3);
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was clipped
    }
    if (idx.size() == 3) {
        const std::array<Vec2, 3> tri{p[static_cast<size_t>(idx[0])], p[static_cast<size_t>(idx[1])],
                                      p[static_cast<size_t>(idx[2])]};
        if (std::fabs(SignedArea(tri.data(), 3)) >= kMinArea) AddConvex(tri.data(), 3);
    }
}

void ShapeBuilder::AddBox(Vec2 center, Vec2 size, float angleDegrees, float edgeRadius) {
    if (edgeRadius > 0 && std::isfinite(edgeRadius)) {
        // Box2D rounds a polygon by its radius outside the outline: shrink the core to match.
        const float most = std::max(0.0f, std::min(size.x, size.y) * 0.5f - kMinLength);
        edgeRadius = std::min(edgeRadius, most);
        size -= Vec2(2 * edgeRadius);
        // The radius bypasses the frame, so it is scaled here. A 2x1 box with radius 0.1 in a
        // frame of scale 2 gets a 3.6x1.6 core and a skin of 0.2, 4x2 in all.
        _skin = edgeRadius * std::max(glm::length(_frame.a), glm::length(_frame.b));
    }
    const float r = glm::radians(angleDegrees);
    const Vec2 ax = Vec2(std::cos(r), std::sin(r)) * (size.x * 0.5f);
    const Vec2 ay = Vec2(-std::sin(r), std::cos(r)) * (size.y * 0.5f);
    const std::array<Vec2, 4> corners{center - ax - ay, center + ax - ay, center + ax + ay, center - ax + ay};
    AddPolygon(corners.data(), 4);
    // Reset here, whichever way AddPolygon returned, so the next polygon keeps Box2D's default
    // radius.
    _skin = 0;
}

void ShapeBuilder::AddCircle(Vec2 center, float radius) {
    const float scale = std::max(glm::length(_frame.a), glm::length(_frame.b));
    const float r = radius * scale;
    const Vec2 c = _frame.Apply(center);
    if (!(r > 0)) return;
    if (!(r <= kMaxShapeExtent) || !Usable(c)) {
        ++_refused;
        return;
    }
    b2CircleShape shape;
    shape.m_p.Set(c.x, c.y);
    shape.m_radius = r;
    Create(shape);
}

void ShapeBuilder::AddSegment(Vec2 from, Vec2 to) {
    const Vec2 a = _frame.Apply(from), b = _frame.Apply(to);
    if (!Usable(a) || !Usable(b)) {
        ++_refused;
        return;
    }
    if (glm::distance(a, b) < kMinLength) return;
    b2EdgeShape shape;
    shape.SetTwoSided(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
    Create(shape);
}

// Count must not exceed b2_maxPolygonVertices, the size of the array.
void ShapeBuilder::AddConvex(const Vec2* bodyPoints, int count) {
    std::array<b2Vec2, b2_maxPolygonVertices> v;
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)].Set(bodyPoints[i].x, bodyPoints[i].y);
    b2PolygonShape shape;
    shape.Set(v.data(), count);  // safe: callers drop slivers Box2D would refuse
    if (_skin > 0) shape.m_radius = _skin;
    Create(shape);
}

void ShapeBuilder::Create(const b2Shape& shape) {
    if (!LeavesInertia(*_body, shape, _def.density)) {
        ++_refused;
        return;
    }
    _def.shape = &shape;
    _out->push_back(_body->CreateFixture(&_def));
}

}  // namespace hk
