#pragma once
// A button that can say whether a finger rests on it now (on-screen controls).
//
// Its pointer-down and pointer-up events mean "held" and "let go", so a control bound to
// them behaves like a key: pointer-down when the first pointer comes to rest on it, pointer-up
// when the last one leaves, whether lifted or slid off. A second finger on a held button adds
// nothing, and a finger that slid off and back on holds it again. Click is as for Button.
// A button switched off while held still hears its pointers' release, and lets go then.

#include "platform/ui/button.h"

#include <cstdint>
#include <vector>

namespace hk {

class TypeRegistry;

class HoldableButton : public Button {
public:
    /// Level data: as Button.
    static void RegisterType(TypeRegistry& r);

    /// True when at least one current touch lies inside the button's screen rectangle.
    /// The mouse does not count; nor do touches while the button is inactive.
    bool Pressed() const;
    /// Pointers (touches or the mouse) holding the button down now.
    bool held() const { return !_holding.empty(); }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;

private:
    bool Inside(const PointerEvent& e) const;
    void Hold(int64_t pointer);
    void Leave(int64_t pointer);

    std::vector<int64_t> _holding;
};

}  // namespace hk
