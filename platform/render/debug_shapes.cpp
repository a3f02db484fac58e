/*
 * Keeps lines and circles in one list and draws them in the order they were added, all as DrawLine
 * calls.
 */
#include "platform/render/debug_shapes.h"

#include "platform/render/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

namespace {
constexpr int kCircleSegments = 24;
}

void DebugShapes::Circle(Vec2 centre, float radius, Color color) {
    // The clamp matters because a negative radius marks a line.
    _shapes.push_back({centre, centre, std::max(radius, 0.0f), color});
}

void DebugShapes::Draw(Painter& painter, const std::function<Vec2(Vec2)>& toOutput) const {
    for (const Shape& d : _shapes) {
        if (d.radius < 0) {
            painter.DrawLine(toOutput(d.a), toOutput(d.b), d.color);
            continue;
        }
        // Points are mapped one by one, so the circle follows whatever scaling toOutput applies.
        // The 24th piece ends at a full turn, back at this first point.
        Vec2 prev = toOutput({d.a.x + d.radius, d.a.y});
        for (int i = 1; i <= kCircleSegments; ++i) {
            const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSegments;
            const Vec2 p = toOutput({d.a.x + d.radius * std::cos(t), d.a.y + d.radius * std::sin(t)});
            painter.DrawLine(prev, p, d.color);
            prev = p;
        }
    }
}

}  // namespace hk
