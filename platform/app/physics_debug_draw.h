#pragma once
// Hands the physics world's outlines to the renderer each frame while debug draw is on.
// F3 switches it in developer builds (and with --editor).

#include "platform/core/engine_service.h"

namespace hk {

class PhysicsWorld;
class RenderService;

class PhysicsDebugDraw : public EngineService {
public:
    /// Both services must outlive this one. Add it before the RenderService, so its Render()
    /// hands over the lines before the renderer draws them.
    PhysicsDebugDraw(PhysicsWorld& physics, RenderService& render) : _physics(physics), _render(render) {}

    void BeginFrame() override;
    void Render() override;

private:
    PhysicsWorld& _physics;
    RenderService& _render;
};

}  // namespace hk
