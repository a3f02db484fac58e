#pragma once
// The storefront's achievement service as the game sees it: four calls, by achievement name.
// The game ships a local store (LocalAchievementStore); a real storefront replaces it by
// adding another implementation as the engine's service.

#include "platform/core/engine_service.h"

#include <string_view>

namespace hk {

class AchievementService : public EngineService {
public:
    /// The current engine's achievement service, or null when it has none.
    static AchievementService* Find();

    /// Whether the player has `name`: `achieved` is set, false when the query fails. The
    /// result says whether the query itself worked.
    virtual bool GetAchievement(std::string_view name, bool& achieved) = 0;
    /// Marks `name` as achieved; StoreStats sends it on.
    virtual bool SetAchievement(std::string_view name) = 0;
    /// Sends (or persists) the changes made since the last call.
    virtual bool StoreStats() = 0;
    /// Resets every statistic, and every achievement too when `achievementsToo`.
    virtual bool ResetAllStats(bool achievementsToo) = 0;
};

}  // namespace hk
