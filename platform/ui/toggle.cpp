/*
 * Flips a stored state on a release over the widget, updating the graphic before listeners are
 * told.
 */
#include "platform/ui/toggle.h"

namespace hk {

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    if (GameObject* g = graphic.get()) g->SetActive(on);
}

void Toggle::OnCreate() { SetIsOnWithoutNotify(_isOn); }

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerUp(const PointerEvent&, bool over) {
    if (over) SetIsOn(!_isOn);
}

}  // namespace hk
