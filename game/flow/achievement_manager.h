#pragma once
// Unlocks achievements at the storefront's achievement service, once each and never in a
// practice run, and shows a toast for each new one. The display titles, descriptions and
// icons are level data (`_achievements`); an id without an entry shows its name.

#include "game/flow/achievement_id.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/render/sprite.h"

#include <string>
#include <vector>

namespace hk {

class AchievementToastUI;
class TypeRegistry;

/// How one achievement is shown to the player.
struct AchievementInfo {
    AchievementId _id = AchievementId::UNDEFINED;
    std::string _title;
    std::string _description;
    AssetRef<Sprite> _icon;
};

class AchievementManager : public Behaviour {
public:
    static inline Ref<AchievementManager> Instance;
    /// Names unlocked while this program ran, in order (the run report lists them).
    static inline std::vector<std::string> s_unlockedNames;

    /// Optional: where unlocks are announced.
    Ref<AchievementToastUI> _toast;
    std::vector<AchievementInfo> _achievements;

    /// Nothing for UNDEFINED, in practice, without a service, or when the player has it already.
    void UnlockAchievement(AchievementId id);
    /// Resets every achievement and statistic at the service.
    void ClearAllAchievements();
    /// The entry for `id`, or null.
    const AchievementInfo* Info(AchievementId id) const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
};

}  // namespace hk
