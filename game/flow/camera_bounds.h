#pragma once
// The camera's area in a level scene as a composite collider, for the level's author; the
// camera itself takes its limits from SceneHelper.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class CompositeCollider;
class TypeRegistry;

class CameraBounds : public Behaviour {
public:
    /// Unset: the composite collider on this object, taken before the first frame.
    Ref<CompositeCollider> _bounds;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
};

}  // namespace hk
