/*
 * Holds a value from 0 to 1 and shows it by moving the anchors of the fill and handle. Presses and
 * drags are turned into a fraction of the slider's width and go through SetValue, so a drag that
 * changes nothing stays silent.
 */
#include "platform/ui/slider.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>

namespace hk {

void Slider::SetValueWithoutNotify(float value) {
    _value = std::clamp(value, 0.0f, 1.0f);
    UpdateVisuals();
}

void Slider::OnCreate() { SetValueWithoutNotify(_value); }

void Slider::SetValue(float value) {
    const float before = _value;
    SetValueWithoutNotify(value);
    // Compared after clamping: setting 1.2 on a slider already at 1 fires nothing.
    if (_value != before) onValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
    if (RectTransform* f = fillRect.get()) f->anchorMax.x = _value;
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = _value;
}

void Slider::FollowPointer(const PointerEvent& e) {
    const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>();
    if (!ui) return;
    const Rect r = ui->WindowRect(gameObject());
    // Also covers a slider without a canvas, whose rectangle is empty.
    if (r.w <= 0) return;
    // With the slider at x 100 and 200 wide, a pointer at 150 gives 0.25; positions past the ends
    // are clamped.
    SetValue((e.window.x - r.x) / r.w);
}

void Slider::OnPointerDown(const PointerEvent& e) { FollowPointer(e); }
void Slider::OnPointerDrag(const PointerEvent& e) { FollowPointer(e); }
void Slider::OnPointerUp(const PointerEvent&, bool) { onDragEnd.Invoke(); }

}  // namespace hk
