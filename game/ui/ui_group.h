#pragma once
// Shows and hides a list of panels together.

#include "game/ui/base_ui.h"
#include "platform/core/ref.h"

#include <vector>

namespace hk {

class TypeRegistry;

class UIGroup : public BaseUI {
public:
    std::vector<Ref<BaseUI>> _uis;

    /// The group's own object comes on after its delay, then each member shows.
    void Show(bool instant) override;
    /// Each member hides; the group's own object stays active.
    void Hide(bool instant) override;
    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
