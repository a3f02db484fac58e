/*
 * Starts Main's transition to another level when a collider enters the trigger.
 */
#include "game/flow/area_exit_point.h"

#include "game/flow/main.h"
#include "platform/data/type_registry.h"

namespace hk {

void AreaExitPoint::RegisterType(TypeRegistry& r) {
    r.Component<AreaExitPoint>("AreaExitPoint")
        .Field("_scene", &AreaExitPoint::_scene)
        .Field("_entryPointId", &AreaExitPoint::_entryPointId);
}

void AreaExitPoint::OnTriggerEnter(Collider&) {
    Main* main = Main::Instance.get();
    // Main raises its loading flag before the fade, so a second collider entering meanwhile starts
    // nothing.
    if (!main || main->_isLoading()) return;
    main->TransitionToScene(_scene.ScenePath(), _entryPointId);
}

}  // namespace hk
