#pragma once
// A transform's pose as the 2D simulation sees it. Internal to the physics components.

#include "platform/core/math.h"
#include "platform/core/transform.h"

#include <cmath>

namespace hk {
class Component;
}

namespace hk {

struct BodyPose {
    Vec2 position{0, 0};
    float angle = 0;  // radians, counter-clockwise about z

    bool finite() const { return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle); }

    /// Position x, y and the turn of the object's right axis in the x-y plane.
    static BodyPose Of(const Transform& t) {
        const Vec3 p = t.position();
        const Vec3 r = t.right();
        return {Vec2(p.x, p.y), std::atan2(r.y, r.x)};
    }
};

/// The pose of `c`'s transform, or the origin with a log line when code moved it to an
/// infinite or NaN place, which would abort the physics.
BodyPose UsablePose(const Component& c);

/// Below this (radians) two angles are the same one read back through a quaternion.
inline constexpr float kAngleNoise = 1e-5f;

/// Difference of two angles folded into [-pi, pi].
inline float AngleDelta(float a, float b) { return std::remainder(a - b, 6.28318530717958647692f); }

}  // namespace hk
