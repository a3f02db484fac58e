#pragma once
// An on/off switch: a click flips it. Setting the state from code fires onValueChanged only
// when the state actually changes. A state from level data is shown on the graphic at creation,
// without firing the event.

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/ui/selectable.h"

namespace hk {

class TypeRegistry;

class Toggle : public Selectable {
public:
    /// Level data: _isOn, _graphic, the event onValueChanged (the new state) and the Selectable fields.
    static void RegisterType(TypeRegistry& r);

    Signal<bool> onValueChanged;
    /// Optional: shown exactly while the toggle is on (the check mark).
    Ref<GameObject> graphic;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerUp(const PointerEvent& e, bool over) override;

protected:
    void OnCreate() override;

private:
    bool _isOn = false;
};

}  // namespace hk
