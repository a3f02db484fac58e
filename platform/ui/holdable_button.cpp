/*
 * Tracks which pointers rest on the button and signals only when that list starts or stops being
 * empty. Press, drag and release events all end in Hold or Leave. Pressed does not use the list;
 * it tests the current touches against the rectangle, so a touch that began elsewhere and slid on
 * counts there without holding the button.
 */
#include "platform/ui/holdable_button.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>

namespace hk {

bool HoldableButton::Pressed() const {
    if (!isActiveAndEnabled()) return false;
    const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>();
    if (!ui) return false;
    const Rect r = ui->WindowRect(gameObject());
    for (const PointerSample& p : ui->pointers())
        if (p.touch && p.pressed && r.Contains(p.position.x, p.position.y)) return true;
    return false;
}

bool HoldableButton::Inside(const PointerEvent& e) const {
    const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>();
    // A plain rectangle test, not a raycast, so an image covering the button does not end a hold.
    return ui && ui->WindowRect(gameObject()).Contains(e.window.x, e.window.y);
}

void HoldableButton::Hold(int64_t pointer) {
    // Drags repeat while a pointer stays down. A duplicate entry would outlive Leave, which erases
    // just one, and the button would stay held.
    if (std::find(_holding.begin(), _holding.end(), pointer) != _holding.end()) return;
    _holding.push_back(pointer);
    if (_holding.size() == 1) onPointerDown.Invoke();
}

void HoldableButton::Leave(int64_t pointer) {
    const auto it = std::find(_holding.begin(), _holding.end(), pointer);
    // A pointer that slid off has already left, so its release must not signal again.
    if (it == _holding.end()) return;
    _holding.erase(it);
    if (_holding.empty()) onPointerUp.Invoke();
}

void HoldableButton::OnPointerDown(const PointerEvent& e) { Hold(e.pointerId); }

void HoldableButton::OnPointerDrag(const PointerEvent& e) {
    if (Inside(e)) Hold(e.pointerId);
    else Leave(e.pointerId);
}

void HoldableButton::OnPointerUp(const PointerEvent& e, bool over) {
    Leave(e.pointerId);
    if (over) onClick.Invoke();
}

}  // namespace hk
