#pragma once
// Box2D aborts the process on values it cannot simulate (Debian builds it with its
// assertions on), so every value code hands to the physics is checked here first and a bad
// one is refused with a log line instead. Internal to the physics components.

#include "platform/core/math.h"

#include <cmath>
#include <string_view>

namespace hk {

class Component;

/// Shapes reaching further than this from their body (in world units) are left out: far
/// beyond any level, and small enough that the squares Box2D takes of them stay finite.
inline constexpr float kMaxShapeExtent = 1e6f;

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// Logs that `call` on `owner`'s object refused `value` (as text), which it leaves unchanged.
void RefusePhysicsValue(const Component& owner, std::string_view call, std::string_view value);
/// `v` when finite and at least 0; a negative value is clamped to 0 with a log line. NaN and
/// infinities are refused: false, logged, `out` untouched.
bool NonNegative(const Component& owner, std::string_view call, float v, float& out);

}  // namespace hk
