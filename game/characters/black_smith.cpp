/*
 * Keeps a single registered instance: a duplicate destroys its object before the base creation
 * runs, and its later destruction leaves the registered reference alone.
 */
#include "game/characters/black_smith.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void BlackSmith::RegisterType(TypeRegistry& r) { r.Component<BlackSmith>("BlackSmith").Base<BaseNpcActor>(); }

void BlackSmith::OnCreate() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    BaseNpcActor::OnCreate();
}

void BlackSmith::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
    BaseNpcActor::OnDestroy();
}

}  // namespace hk
