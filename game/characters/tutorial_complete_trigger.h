#pragma once
// A second trigger area that completes a prompt elsewhere: the place where the player has done
// what the prompt asks. Touched before its prompt was shown, it leaves the prompt able to show.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/physics/trigger_listener.h"

namespace hk {

class TutorialTrigger;
class TypeRegistry;

class TutorialCompleteTrigger : public Behaviour, public ITriggerListener {
public:
    Ref<TutorialTrigger> _target;

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
