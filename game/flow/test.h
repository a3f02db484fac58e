#pragma once
// Keeps its scene object through scene loads. The copy that a reload of its scene makes
// destroys itself, so restarts do not pile the object up.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class TypeRegistry;

class Test : public Behaviour {
public:
    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
    void OnUpdate() override {}

private:
    static inline Ref<Test> s_kept;
};

}  // namespace hk
