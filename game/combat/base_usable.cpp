#include "game/combat/base_usable.h"

#include "game/entities/base_actor.h"
#include "platform/data/type_registry.h"

namespace hk {

void BaseUsable::RegisterType(TypeRegistry& r) {
    r.Component<BaseUsable>("BaseUsable")
        .Base<BaseEntity>()
        .Field("_owner", &BaseUsable::_owner)
        .Field("_queueCancelTime", &BaseUsable::_queueCancelTime).AtLeast(0)
        .Operation("QueueUsage", &BaseUsable::QueueUsage);
}

void BaseUsable::SetOwner(BaseActor* actor) { _owner = actor; }

void BaseUsable::QueueUsage() {
    _queued = true;
    _queueCancelTimer = _queueCancelTime;
}

}  // namespace hk
