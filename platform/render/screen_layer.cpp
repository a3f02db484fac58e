#include "platform/render/screen_layer.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_service.h"

namespace hk {

// A layer claims the renderers below it even while switched off, so its arrival and its
// departure change what the world draws.
void ScreenLayer::OnCreate() { RenderService::NoteScreenLayersChanged(); }

void ScreenLayer::OnDestroy() { RenderService::NoteScreenLayersChanged(); }

void ScreenLayer::OnEnable() {
    if (auto* service = gameObject().engine().GetService<RenderService>()) service->Register(*this);
}

void ScreenLayer::OnDisable() {
    if (_service) _service->Unregister(*this);
}

}  // namespace hk
