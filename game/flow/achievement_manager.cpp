/*
 * Takes an unlock request through a row of checks, then to the service, the list of unlocked names
 * and the toast, in that order. The service alone remembers what the player has, so after
 * ClearAllAchievements the same ids can be unlocked again. Other code reaches the manager through
 * Instance, which the first one created claims.
 */
#include "game/flow/achievement_manager.h"

#include "game/flow/stage_manager.h"
#include "game/speedrun/assist_speed.h"
#include "game/ui/achievement_toast_ui.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/storefront/achievement_service.h"

namespace hk {

void AchievementManager::RegisterType(TypeRegistry& r) {
    auto e = r.Enum<AchievementId>("AchievementId");
    // A new id must be added here as well as to AchievementName, or level data cannot name it.
    for (AchievementId id : {AchievementId::UNDEFINED, AchievementId::COMPLETE_STAGE_1, AchievementId::COMPLETE_STAGE_2,
                             AchievementId::COMPLETE_STAGE_3, AchievementId::COMPLETE_STAGE_4,
                             AchievementId::COMPLETE_STAGE_5, AchievementId::TIME_SUB_10, AchievementId::TIME_SUB_5,
                             AchievementId::TIME_SUB_4, AchievementId::TIME_SUB_3_30, AchievementId::TIME_SUB_3,
                             AchievementId::EXTRA_DRAGON_HEAD, AchievementId::EXTRA_LENGTH_2_TOP_PATH,
                             AchievementId::EXTRA_SKIP_STAGE_4})
        e.Value(std::string(AchievementName(id)), id);
    r.Record<AchievementInfo>("AchievementInfo")
        .Field("_id", &AchievementInfo::_id)
        .Field("_title", &AchievementInfo::_title)
        .Field("_description", &AchievementInfo::_description)
        .Field("_icon", &AchievementInfo::_icon);
    r.Component<AchievementManager>("AchievementManager")
        .Field("_toast", &AchievementManager::_toast)
        .Field("_achievements", &AchievementManager::_achievements)
        .Operation("ClearAllAchievements", &AchievementManager::ClearAllAchievements);
}

void AchievementManager::OnCreate() {
    // A second manager destroys its own object and leaves the first in place.
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void AchievementManager::UnlockAchievement(AchievementId id) {
    // Assisted runs are refused just like practice, before the service is touched.
    if (id == AchievementId::UNDEFINED || StageManager::s_isPractice() || AssistSpeed::RunAssisted()) return;
    const std::string_view name = AchievementName(id);
    AchievementService* service = AchievementService::Find();
    // The name is empty for a number outside the enum, such as 5.
    if (name.empty() || !service) return;
    bool achieved = false;
    service->GetAchievement(name, achieved);
    if (achieved) return;
    service->SetAchievement(name);
    // Storing comes after setting so that it includes the new achievement.
    service->StoreStats();
    s_unlockedNames.emplace_back(name);
    if (AchievementToastUI* toast = _toast.get()) {
        const AchievementInfo* info = Info(id);
        // Without an entry the toast gets the name as title, with description and icon empty.
        toast->Announce(info ? *info : AchievementInfo{id, std::string(name), {}, {}});
    }
}

void AchievementManager::ClearAllAchievements() {
    if (AchievementService* service = AchievementService::Find()) {
        service->ResetAllStats(true);
        service->StoreStats();
    }
}

const AchievementInfo* AchievementManager::Info(AchievementId id) const {
    // With duplicate ids the first entry wins. The pointer leads into _achievements, so it must
    // not be kept across changes to that list.
    for (const AchievementInfo& info : _achievements)
        if (info._id == id) return &info;
    return nullptr;
}

}  // namespace hk
