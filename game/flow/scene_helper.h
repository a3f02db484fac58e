#pragma once
// One per level scene: hands the scene's camera limits to the game's camera controller, and
// boots the game properly when a level scene was started on its own.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class TypeRegistry;

class SceneHelper : public Behaviour {
public:
    /// The SceneHelper created last: drops are put under it, so they go with their scene.
    static inline Ref<SceneHelper> _activeSceneHelper;

    Ref<GameObject> _minBounds;  // lower-left limit of the camera's centre in this scene
    Ref<GameObject> _maxBounds;  // upper-right limit

    static void RegisterType(TypeRegistry& r);

protected:
    /// Started with this level instead of the first scene: remember it, load scene 0 in place of
    /// everything (its Main loads this level back additively). Otherwise the camera controller
    /// Main holds takes this scene's bounds; without Main or a camera controller, nothing.
    void OnCreate() override;
};

}  // namespace hk
