#pragma once
// A horizontal slider from 0 (left) to 1 (right). A press sets the value where the pointer
// is and dragging follows it; the drag-end event fires on release. Setting the value from
// code fires onValueChanged only when the (clamped) value actually changes. A value from level
// data is clamped and shown on the fill and handle at creation, without firing the event.

#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace hk {

class TypeRegistry;

class Slider : public Selectable {
public:
    /// Level data: _value, _fillRect, _handleRect, the events onValueChanged (the value) and onDragEnd,
    /// and the Selectable fields.
    static void RegisterType(TypeRegistry& r);

    Signal<float> onValueChanged;
    Signal<> onDragEnd;
    /// Optional: its right anchor follows the value (a fill bar).
    Ref<RectTransform> fillRect;
    /// Optional: its horizontal anchors follow the value (a handle).
    Ref<RectTransform> handleRect;

    float value() const { return _value; }
    void SetValue(float value);
    /// Sets the value without firing onValueChanged.
    void SetValueWithoutNotify(float value);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;

protected:
    void OnCreate() override;

private:
    void FollowPointer(const PointerEvent& e);
    void UpdateVisuals();
    float _value = 0;
};

}  // namespace hk
