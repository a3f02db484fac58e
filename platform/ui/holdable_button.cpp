#include "platform/ui/holdable_button.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_event_system.h"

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

}  // namespace hk
