/*
 * Passes show and hide calls on to the non-null member panels, in list order.
 */
#include "game/ui/ui_group.h"

namespace hk {

void UIGroup::Show(bool instant) {
    BaseUI::Show(false);
    for (const auto& ui : _uis)
        if (ui) ui->Show(instant);
}

void UIGroup::Hide(bool instant) {
    for (const auto& ui : _uis)
        if (ui) ui->Hide(instant);
}

}  // namespace hk
