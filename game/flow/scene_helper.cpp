/*
 * Sends a level scene down one of two paths as its helper is created: a restart through scene 0,
 * or the handover of its camera limits to Main's controller.
 */
#include "game/flow/scene_helper.h"

#include "game/camera/camera_controller.h"
#include "game/flow/main.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"

namespace hk {

void SceneHelper::RegisterType(TypeRegistry& r) {
    r.Component<SceneHelper>("SceneHelper")
        .Field("_minBounds", &SceneHelper::_minBounds)
        .Field("_maxBounds", &SceneHelper::_maxBounds);
}

void SceneHelper::OnCreate() {
    _activeSceneHelper = this;
    SceneManager* scenes = SceneManager::Find();
    // The -1 also covers a missing scene manager, so the test below guards the pointer.
    const int active = scenes ? scenes->ActiveScene().buildIndex() : -1;
    if (active > 0) {
        // A static, so it survives the Single load.
        Main::s_sceneToLoad = active;
        scenes->LoadSceneAsync(0, LoadSceneMode::Single);
        return;
    }
    if (!Main::Instance) return;
    if (CameraController* cam = Main::Instance->_camController.get()) {
        cam->_minBounds = _minBounds;
        cam->_maxBounds = _maxBounds;
    }
}

}  // namespace hk
