#pragma once
// Something an actor carries and triggers: its weapon or its ability. What an actor does with
// one is here: it becomes the owner and queues uses. Serving the queue, cooldowns and costs
// come with combat.

#include "game/entities/base_entity.h"
#include "platform/core/ref.h"

namespace hk {

class BaseActor;
class TypeRegistry;

class BaseUsable : public BaseEntity {
public:
    Ref<BaseActor> _owner;
    /// How long a use request waits for the usable to become ready.
    float _queueCancelTime = 0.1f;
    bool _queued = false;
    float _queueCancelTimer = 0;

    void SetOwner(BaseActor* actor);
    /// A use request that waits _queueCancelTime.
    void QueueUsage();

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
