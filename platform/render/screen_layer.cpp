#include "platform/render/screen_layer.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_service.h"

namespace hk {

namespace {
RenderService* Service(const GameObject& object) { return object.engine().GetService<RenderService>(); }
}  // namespace

// A layer claims the renderers below it even while switched off, so its arrival and its
// departure change what the world draws.
void ScreenLayer::OnCreate() {
    if (RenderService* service = Service(gameObject())) service->drawList().NoteScreenLayersChanged();
}

void ScreenLayer::OnDestroy() {
    if (RenderService* service = Service(gameObject())) service->drawList().NoteScreenLayersChanged();
}

void ScreenLayer::OnEnable() {
    if (RenderService* service = Service(gameObject())) service->drawList().Add(*this);
}

void ScreenLayer::OnDisable() { _drawListSlot.Leave(); }

}  // namespace hk
