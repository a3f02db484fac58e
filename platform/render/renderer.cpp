/*
 * Enabling registers with the engine's render service if there is one; disabling goes through
 * _service, so an unregistered renderer skips it.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_service.h"

namespace hk {

void Renderer::OnEnable() {
    if (auto* service = gameObject().engine().GetService<RenderService>()) service->Register(*this);
}

void Renderer::OnDisable() {
    if (_service) _service->Unregister(*this);
}

}  // namespace hk
