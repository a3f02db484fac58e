/*
 * Passes the renderer's debug-draw switch to the physics world at the start of a frame, then
 * copies the collected segments and circles into the renderer's debug shapes.
 */
#include "platform/app/physics_debug_draw.h"

#include "platform/core/application.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_service.h"

namespace hk {

namespace {
Color ToColor(const DebugColor& c) { return Color::FromBytes(c.r, c.g, c.b, c.a); }
}  // namespace

void PhysicsDebugDraw::BeginFrame() {
    // Toggling comes before the hand-over below, so physics sees the new state in the same frame.
    if (Application::IsEditor() && Input::GetKeyDown(KeyCode::F3)) _render.SetDebugDraw(!_render.debugDraw());
    _physics.SetDebugDrawEnabled(_render.debugDraw());
}

void PhysicsDebugDraw::Render() {
    if (!_render.debugDraw()) return;
    const DebugGeometry& g = _physics.CollectDebugGeometry();
    for (const auto& s : g.segments) _render.debugShapes().Line(s.a, s.b, ToColor(s.color));
    for (const auto& c : g.circles) _render.debugShapes().Circle(c.center, c.radius, ToColor(c.color));
}

}  // namespace hk
