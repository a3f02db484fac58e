#pragma once
// On the level scene: once it is there, the compliance service's loading panel and its
// on-screen log go away.

#include "platform/core/behaviour.h"

namespace hk {

class TypeRegistry;

class GameScene : public Behaviour {
public:
    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
};

}  // namespace hk
