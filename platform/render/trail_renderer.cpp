/*
 * Keeps a list of ageing points behind a moving object and draws them as one ribbon of triangles.
 * Advance ages, drops and adds points; Draw rebuilds the vertices and indices from them, with the
 * object's present position as an extra last point so that the ribbon reaches the object between
 * stored points.
 */
#include "platform/render/trail_renderer.h"

#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>

namespace hk {

void TrailRenderer::Advance(float dt) {
    for (Point& p : _points) p.age += dt;
    // Runs before the emitting check, so a trail that is switched off still shrinks away.
    std::erase_if(_points, [&](const Point& p) { return p.age >= time; });
    if (!emitting) return;
    const Vec3 pos = transform().position();
    const Vec2 here{pos.x, pos.y};
    if (_points.empty() || glm::length(here - _points.back().position) > minVertexDistance) _points.push_back({here, 0});
}

void TrailRenderer::Draw(RenderService& service, const Camera& camera) {
    const Vec3 pos = transform().position();
    const Vec2 head{pos.x, pos.y};
    const size_t n = _points.size() + 1;  // the object itself is the newest point
    // Also keeps the division by n - 1 below from being a division by zero.
    if (n < 2) return;
    const Material* mat = material().get();
    const Color tint = mat ? mat->tint : Color::White();
    _vertices.clear();
    _indices.clear();
    const auto pointAt = [&](size_t i) { return i < _points.size() ? _points[i].position : head; };
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pointAt(i);
        // The direction runs from the previous to the next point, which smooths corners; at either
        // end the point stands in for its missing neighbour.
        const Vec2 prev = pointAt(i == 0 ? 0 : i - 1), next = pointAt(std::min(i + 1, n - 1));
        Vec2 dir = next - prev;
        const float len = glm::length(dir);
        // Coinciding points have no direction, and dividing by their length would give NaN.
        dir = len > 1e-6f ? dir / len : Vec2(1, 0);
        const float age = i < _points.size() ? _points[i].age : 0;
        const float t = std::clamp(time > 0 ? age / time : 1.0f, 0.0f, 1.0f);  // 0 newest, 1 oldest
        // With the default settings, age 0.25 gives t = 0.5 and half = 0.5 * (0.2 - 0.1) = 0.05.
        const float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
        const Vec2 side{-dir.y * half, dir.x * half};
        const Color c = Lerp(startColor, endColor, t) * tint;
        const SDL_Color sc{ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
        const float u = static_cast<float>(i) / static_cast<float>(n - 1);
        const Vec2 a = service.WorldToOutput(camera, Vec3(p + side, 0));
        const Vec2 b = service.WorldToOutput(camera, Vec3(p - side, 0));
        _vertices.push_back({{a.x, a.y}, sc, {u, 0}});
        _vertices.push_back({{b.x, b.y}, sc, {u, 1}});
        if (i > 0) {
            // Each point owns two vertices. For i = 1, k is 2 and the triangles are 0, 1, 2 and 1,
            // 3, 2, sharing the edge 1-2.
            const int k = static_cast<int>(i * 2);
            _indices.insert(_indices.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
        }
    }
    service.painter().DrawTriangles(mat && mat->texture ? mat->texture.get() : nullptr, _vertices, _indices);
}

}  // namespace hk
