#pragma once
// A panel that grows from almost nothing and shrinks back, on game time.

#include "game/ui/base_ui.h"

namespace hk {

class TypeRegistry;

class ScaleInUI : public BaseUI {
public:
    /// A hidden panel's scale: tiny rather than 0, so it never degenerates.
    static constexpr float MIN_SCALE = 0.0001f;

    void Show(bool instant) override;
    void Hide(bool instant) override;
    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
