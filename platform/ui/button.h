#pragma once
// A push button: pointer-down when pressed, pointer-up when that pointer is released
// (wherever it is), and click when it is released over the button.

#include "platform/core/signal.h"
#include "platform/ui/selectable.h"

namespace hk {

class TypeRegistry;

class Button : public Selectable {
public:
    /// Level data: the events onPointerDown, onPointerUp, onClick and the Selectable fields.
    static void RegisterType(TypeRegistry& r);

    Signal<> onPointerDown;
    Signal<> onPointerUp;
    Signal<> onClick;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
};

}  // namespace hk
