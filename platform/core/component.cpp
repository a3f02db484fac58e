/*
 * Turns the conditions for being enabled into paired OnEnable and OnDisable calls. RefreshEnabled
 * compares the wanted state with _enableNotified and notifies on a difference, so repeated calls
 * do no harm.
 */
#include "platform/core/component.h"

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace hk {

Transform& Component::transform() const { return _gameObject->transform(); }

bool Component::isDestroying() const { return _destroying || _gameObject->isDestroying(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    RefreshEnabled();
}

void Component::RunCreate() {
    if (_created || isDestroying()) return;
    _created = true;
    OnCreate();
    // OnCreate may itself have destroyed or deactivated the object.
    if (isDestroying() || !_gameObject->activeInHierarchy()) return;
    RefreshEnabled();
}

void Component::RefreshEnabled() {
    const bool should = _created && _enabled && _gameObject->activeInHierarchy() && !isDestroying();
    if (should == _enableNotified) return;
    // Stored before the callbacks, so a nested SetEnabled compares against the new state.
    _enableNotified = should;
    if (should) {
        if (auto* b = dynamic_cast<Behaviour*>(this); b && !b->isStarted()) _gameObject->engine().QueueStart(*b);
        OnEnable();
    } else {
        OnDisable();
    }
}

}  // namespace hk
