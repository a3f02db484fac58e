#pragma once
// Base of the widgets that take pointer presses. The press goes to the selectable nearest
// above the topmost image under the pointer; that selectable then hears the pointer's
// drags and its release, wherever the release happens.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>

namespace hk {

class TypeRegistry;

struct PointerEvent {
    int64_t pointerId = 0;
    Vec2 window{0, 0};  // window coordinates
    Vec2 output{0, 0};  // output pixels
    bool touch = false;
};

class Selectable : public Component {
public:
    /// Level data: _interactable.
    static void RegisterType(TypeRegistry& r);

    /// A widget that is not interactable takes no presses (and lets none through).
    bool interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    /// `over`: the release happened over this widget.
    virtual void OnPointerUp(const PointerEvent&, bool /*over*/) {}

private:
    bool _interactable = true;
};

}  // namespace hk
