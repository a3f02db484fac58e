/*
 * Keeps one list of enabled cameras for the whole process, filled and trimmed by the enable and
 * disable hooks, from which Main picks.
 */
#include "platform/render/camera.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <vector>

namespace hk {

namespace {
std::vector<Ref<Camera>>& EnabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() { EnabledCameras().push_back(Ref<Camera>(this)); }

void Camera::OnDisable() {
    auto& cams = EnabledCameras();
    std::erase_if(cams, [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

Camera* Camera::Main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    Camera* best = nullptr;
    for (const auto& ref : EnabledCameras()) {
        Camera* c = ref.get();
        // Engines share the list, so other engines' cameras are passed over; among the rest the
        // lowest id wins.
        if (!c || !c->_main || &c->gameObject().engine() != engine || !c->isActiveAndEnabled()) continue;
        if (!best || c->gameObject().id() < best->gameObject().id()) best = c;
    }
    return best;
}

}  // namespace hk
