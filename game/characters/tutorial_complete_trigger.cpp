/*
 * Forwards a collider entering this area to a prompt elsewhere; that prompt's Complete ignores the
 * call unless it is shown and not yet completed.
 */
#include "game/characters/tutorial_complete_trigger.h"

#include "game/characters/tutorial_trigger.h"
#include "platform/data/type_registry.h"

namespace hk {

void TutorialCompleteTrigger::RegisterType(TypeRegistry& r) {
    r.Component<TutorialCompleteTrigger>("TutorialCompleteTrigger").Field("_target", &TutorialCompleteTrigger::_target);
}

void TutorialCompleteTrigger::OnTriggerEnter(Collider&) {
    if (TutorialTrigger* target = _target.get()) target->Complete();
}

}  // namespace hk
