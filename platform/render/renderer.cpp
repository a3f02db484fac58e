/*
 * Adds an enabled renderer to the render service's draw list, if there is one, and takes it out
 * again through its slot.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_service.h"

namespace hk {

void Renderer::OnEnable() {
    if (auto* service = gameObject().engine().GetService<RenderService>()) service->drawList().Add(*this);
}

void Renderer::OnDisable() { _drawListSlot.Leave(); }

}  // namespace hk
