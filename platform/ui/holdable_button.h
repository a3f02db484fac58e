#pragma once
// A button that can say whether a finger rests on it now (on-screen controls).

#include "platform/ui/button.h"

namespace hk {

class TypeRegistry;

class HoldableButton : public Button {
public:
    /// Level data: as Button.
    static void RegisterType(TypeRegistry& r);

    /// True when at least one current touch lies inside the button's screen rectangle.
    /// The mouse does not count; nor do touches while the button is inactive.
    bool Pressed() const;
};

}  // namespace hk
