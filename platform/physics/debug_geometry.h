#pragma once
// World-space lines and circles that show colliders, joints and contacts.

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace hk {

struct DebugColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct DebugSegment {
    Vec2 a{0, 0};
    Vec2 b{0, 0};
    DebugColor color;
};

struct DebugCircle {
    Vec2 center{0, 0};
    float radius = 0;
    DebugColor color;
};

struct DebugGeometry {
    std::vector<DebugSegment> segments;
    std::vector<DebugCircle> circles;

    void Clear() {
        segments.clear();
        circles.clear();
    }
};

}  // namespace hk
