#pragma once
// An on/off switch: a click flips it. Setting the state from code fires onValueChanged only
// when the state actually changes.

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/ui/selectable.h"

namespace hk {

class Toggle : public Selectable {
public:
    Signal<bool> onValueChanged;
    /// Optional: shown exactly while the toggle is on (the check mark).
    Ref<GameObject> graphic;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerUp(const PointerEvent& e, bool over) override;

private:
    bool _isOn = false;
};

}  // namespace hk
