#pragma once
// The achievements page: every achievement the manager knows, with its title, description and
// whether the player has it, read from the storefront service each time the page opens.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <vector>

namespace hk {

class TextLabel;
class TypeRegistry;

class AchievementListUI : public Behaviour {
public:
    /// One label per achievement, in the manager's order; extra rows are left empty.
    std::vector<Ref<TextLabel>> _rows;
    /// Optional: "3 of 13 unlocked".
    Ref<TextLabel> _summaryText;

    void Refresh();
    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override { Refresh(); }
};

}  // namespace hk
