#pragma once
// A trigger area in a level scene that leads to another level scene: whatever enters it
// starts Main's transition there, unless a transition is already under way. The physics
// layers decide what can enter (the knight's body, not the blade alone).

#include "game/flow/scene_field.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

namespace hk {

class TypeRegistry;

class AreaExitPoint : public Behaviour, public ITriggerListener {
public:
    SceneField _scene;
    /// The entry point of `_scene` at which the player appears.
    int _entryPointId = 0;

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
