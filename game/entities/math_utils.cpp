/*
 * Stateless vector functions that work on copies of their arguments. The two spherical conversions
 * share one convention, with y as height and φ measured up from the xz plane; the others clamp,
 * place, orient or blend points.
 */
#include "game/entities/math_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hk {

Vec3 MathUtils::ClampVector(Vec3 value, Vec3 min, Vec3 max) {
    for (int i = 0; i < 3; ++i) value[i] = std::min(std::max(value[i], min[i]), max[i]);
    return value;
}

Vec3 MathUtils::SphericalToCartesian(Vec3 spherical) {
    const float r = spherical.x, theta = spherical.y, phi = spherical.z;
    return {r * std::cos(phi) * std::cos(theta), r * std::sin(phi), r * std::cos(phi) * std::sin(theta)};
}

Vec3 MathUtils::CartesianToSpherical(Vec3 cartesian) {
    // A zero x would divide by zero; the tiniest positive x keeps θ at ±π/2 instead.
    if (cartesian.x == 0) cartesian.x = std::numeric_limits<float>::denorm_min();
    const float r = glm::length(cartesian);
    float theta = std::atan(cartesian.z / cartesian.x);
    // atan covers only the half where x > 0, so the other half is turned by π: (-1, 0, 0) gives θ
    // = π.
    if (cartesian.x < 0) theta += glm::pi<float>();
    // Rounding can push y / r just past 1, where asin would return NaN.
    const float phi = r > 0 ? std::asin(std::clamp(cartesian.y / r, -1.0f, 1.0f)) : 0.0f;
    return {r, theta, phi};
}

Vec3 MathUtils::AngleToRing(float angle, float y, float radius) {
    // Angle 0 lands at (0, y, -radius) and 90 at (radius, y, 0).
    const float a = glm::radians(angle - 90.0f);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

Vec3 MathUtils::SnapToWorld(Vec3 pos, float radius, float offset) {
    const float length = glm::length(pos);
    if (length == 0) return pos;
    return pos / length * (radius + offset);
}

Quat MathUtils::GetSphericalOrientation(Vec3 forward, Vec3 pos) {
    const float lengthSq = glm::dot(pos, pos);
    // Subtracts the part of forward that lies along pos; a zero pos would divide by zero.
    const Vec3 flat = lengthSq > 0 ? forward - pos * (glm::dot(forward, pos) / lengthSq) : forward;
    return LookRotation(flat, pos);
}

Vec3 MathUtils::ThreePointLerp(Vec3 start, Vec3 middle, Vec3 end, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec3 first = start + 2.0f * (middle - start) * t;
    // This line runs from 2 * middle - end to end, and both lines meet in middle at t = 0.5.
    const Vec3 second = (2.0f * middle - end) + 2.0f * (end - middle) * t;
    return first + (second - first) * t;
}

}  // namespace hk
