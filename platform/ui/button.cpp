/*
 * Passes a button's presses and releases on to its signals, invoking pointer-up before click.
 */
#include "platform/ui/button.h"

namespace hk {

void Button::OnPointerDown(const PointerEvent&) { onPointerDown.Invoke(); }

void Button::OnPointerUp(const PointerEvent&, bool over) {
    onPointerUp.Invoke();
    if (over) onClick.Invoke();
}

}  // namespace hk
