#pragma once
// Vector helpers. Angles in and out of the spherical conversions are radians; the ring angle
// is degrees.

#include "platform/core/math.h"

namespace hk {

/// Class-wide helpers; never instantiated.
class MathUtils {
public:
    MathUtils() = delete;

    /// Each coordinate of `value` clamped between the same coordinates of `min` and `max`;
    /// where min > max on an axis, `max` wins.
    static Vec3 ClampVector(Vec3 value, Vec3 min, Vec3 max);
    /// (r, θ, φ) in x, y, z to (r cos φ cos θ, r sin φ, r cos φ sin θ).
    static Vec3 SphericalToCartesian(Vec3 spherical);
    /// Back to (r, θ, φ): θ = atan(z / x), plus π when x < 0, with an x of exactly 0 taken as
    /// the smallest positive float; φ = asin(y / r), and 0 for the zero vector.
    static Vec3 CartesianToSpherical(Vec3 cartesian);
    /// The point at (`angle` − 90) degrees on the ring of `radius` at height `y`, in x and z.
    static Vec3 AngleToRing(float angle, float y, float radius);
    /// `pos` scaled to length `radius` + `offset`; the zero vector stays zero.
    static Vec3 SnapToWorld(Vec3 pos, float radius, float offset);
    /// Looks along `forward` flattened onto the plane normal to `pos`, with `pos` as up; the
    /// identity when that flattened direction is zero.
    static Quat GetSphericalOrientation(Vec3 forward, Vec3 pos);
    /// The quadratic through `start`, `middle` and `end` at t = 0, 0.5 and 1; t is clamped to 0..1.
    static Vec3 ThreePointLerp(Vec3 start, Vec3 middle, Vec3 end, float t);
};

}  // namespace hk
