/*
 * Fills a fixed set of labels from the achievement manager's list, asking the storefront service
 * whether each shown entry is unlocked. Refresh rebuilds all the text on each call and keeps no
 * state between calls, so it can be repeated freely.
 */
#include "game/ui/achievement_list_ui.h"

#include "game/flow/achievement_manager.h"
#include "platform/data/type_registry.h"
#include "platform/render/text_label.h"
#include "platform/storefront/achievement_service.h"

#include <fmt/format.h>

namespace hk {

void AchievementListUI::RegisterType(TypeRegistry& r) {
    r.Component<AchievementListUI>("AchievementListUI")
        .Field("_rows", &AchievementListUI::_rows)
        .Field("_summaryText", &AchievementListUI::_summaryText)
        .Operation("Refresh", &AchievementListUI::Refresh);
}

void AchievementListUI::Refresh() {
    const AchievementManager* manager = AchievementManager::Instance.get();
    AchievementService* service = AchievementService::Find();
    size_t shown = 0;
    int unlocked = 0;
    if (manager) {
        for (const AchievementInfo& info : manager->_achievements) {
            // Entries beyond the last row are neither shown nor counted.
            if (shown >= _rows.size()) break;
            bool achieved = false;
            // The flag starts false, so without a service the entries read as locked.
            if (service) service->GetAchievement(AchievementName(info._id), achieved);
            unlocked += achieved ? 1 : 0;
            // Rich text: the title gold once earned, everything dimmed while locked.
            const std::string text =
                achieved ? fmt::format("<color=#F7D77A>{}</color>  <size=70%>Unlocked</size><br><size=80%>{}</size>",
                                       info._title, info._description)
                         : fmt::format("<color=#9A8C80>{}  <size=70%>Locked</size><br><size=80%>{}</size></color>",
                                       info._title, info._description);
            // An unassigned row still uses up its place, which keeps the later entries lined up
            // with their rows.
            if (TextLabel* row = _rows[shown].get()) row->SetText(text);
            ++shown;
        }
    }
    // Blanks the unused rows, so text from an earlier refresh can't linger. Without a manager,
    // that is all of them.
    for (size_t i = shown; i < _rows.size(); ++i)
        if (TextLabel* row = _rows[i].get()) row->SetText("");
    if (TextLabel* summary = _summaryText.get())
        summary->SetText(fmt::format("{} of {} unlocked", unlocked, shown));
}

}  // namespace hk
