#pragma once
// A ribbon behind its object: a point is added whenever the object has moved more than
// minVertexDistance, and each point lives `time` scaled seconds. Width and colour blend
// from the newest point (start) to the oldest (end). A material texture is stretched along it.

#include "platform/core/math.h"
#include "platform/core/color.h"
#include "platform/render/renderer.h"

#include <SDL.h>

#include <vector>

namespace hk {

class TypeRegistry;

class TrailRenderer : public Renderer {
public:
    /// Level data: each public setting with a leading underscore (_time, _startWidth, ...) and the Renderer fields.
    static void RegisterType(TypeRegistry& r);

    static constexpr float kMaxTime = 60;  // longer trails are refused: a point a frame for that long
    float time = 0.5f;               // seconds a point lives
    float startWidth = 0.2f;         // world units
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float minVertexDistance = 0.05f;
    bool emitting = true;            // off: no new points, old ones fade out

    /// Forgets every point, so a teleport leaves no streak.
    void Clear() { _points.clear(); }
    int pointCount() const { return static_cast<int>(_points.size()); }

    void Advance(float deltaTime) override;
    void Draw(RenderService& service, const Camera& camera) override;

private:
    struct Point {
        Vec2 position;
        float age;
    };
    std::vector<Point> _points;  // oldest first
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace hk
