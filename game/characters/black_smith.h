#pragma once
// The blacksmith by the level's start, who comments on each stage the knight completes.

#include "game/characters/base_npc_actor.h"
#include "platform/core/ref.h"

namespace hk {

class TypeRegistry;

class BlackSmith : public BaseNpcActor {
public:
    static inline Ref<BlackSmith> Instance;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace hk
