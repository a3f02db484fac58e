#pragma once
// 2D affine map, used to carry collider shapes from object space into a body's frame.

#include "platform/core/math.h"

namespace hk {

/// p -> a*p.x + b*p.y + t.
struct Affine2 {
    Vec2 a{1, 0};
    Vec2 b{0, 1};
    Vec2 t{0, 0};

    Vec2 Apply(Vec2 p) const { return a * p.x + b * p.y + t; }
    /// Equal within the float noise of recomputing the same map.
    bool NearlyEquals(const Affine2& o) const;
};

}  // namespace hk
