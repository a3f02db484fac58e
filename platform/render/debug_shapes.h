#pragma once
// Lines and circles in world units, gathered for one frame (colliders, joints, a level's
// outlines) and drawn over the world when debug drawing is on.

#include "platform/core/color.h"
#include "platform/core/math.h"

#include <functional>
#include <vector>

namespace hk {

class Painter;

class DebugShapes {
public:
    void Line(Vec2 a, Vec2 b, Color color) { _shapes.push_back({a, b, -1, color}); }
    void Circle(Vec2 centre, float radius, Color color);
    /// Forgets this frame's shapes.
    void Clear() { _shapes.clear(); }
    bool empty() const { return _shapes.empty(); }

    /// Draws them with `painter`; `toOutput` takes a world point to output pixels. A circle is
    /// drawn as a closed line of a few straight pieces.
    void Draw(Painter& painter, const std::function<Vec2(Vec2)>& toOutput) const;

private:
    struct Shape {
        Vec2 a;
        Vec2 b;
        float radius;  // < 0: a line from a to b; else a circle about a
        Color color;
    };
    std::vector<Shape> _shapes;
};

}  // namespace hk
