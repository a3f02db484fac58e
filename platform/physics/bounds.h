#pragma once
// Axis-aligned box in world units, as colliders report their extent.

#include "platform/core/math.h"

namespace hk {

struct Bounds {
    Vec2 center{0, 0};
    Vec2 extents{0, 0};  // half the size

    Vec2 size() const { return extents * 2.0f; }
    Vec2 min() const { return center - extents; }
    Vec2 max() const { return center + extents; }
    /// True when `p` lies inside or on the edge.
    bool Contains(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    /// The box spanning `lo` to `hi`.
    static Bounds FromMinMax(Vec2 lo, Vec2 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

}  // namespace hk
