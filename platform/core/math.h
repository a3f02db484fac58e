#pragma once
// Vector and rotation types shared by the engine and the game.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Rotation from Euler angles in degrees, applied z, then x, then y (the usual
/// order for a y-up scene: roll in the view plane first).
Quat QuatFromEuler(Vec3 degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation made by QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);
/// Rotation that turns +z to `forward` with +y as near `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

inline constexpr Quat kIdentityRotation{1, 0, 0, 0};

}  // namespace hk
