#pragma once
// Every achievement. A member's name is the achievement's name at the storefront; the values
// never leave the game.

#include <string_view>

namespace hk {

enum class AchievementId {
    UNDEFINED = -1,
    COMPLETE_STAGE_1 = 0,
    COMPLETE_STAGE_2 = 1,
    COMPLETE_STAGE_3 = 2,
    COMPLETE_STAGE_4 = 3,
    COMPLETE_STAGE_5 = 4,
    TIME_SUB_10 = 1000,
    TIME_SUB_5 = 1001,
    TIME_SUB_4 = 1002,
    TIME_SUB_3_30 = 1003,
    TIME_SUB_3 = 1004,
    EXTRA_DRAGON_HEAD = 2000,
    EXTRA_LENGTH_2_TOP_PATH = 2001,
    EXTRA_SKIP_STAGE_4 = 2002,
};

/// The member's name ("TIME_SUB_3_30"); empty for a value that is no member.
constexpr std::string_view AchievementName(AchievementId id) {
    switch (id) {
        case AchievementId::UNDEFINED: return "UNDEFINED";
        case AchievementId::COMPLETE_STAGE_1: return "COMPLETE_STAGE_1";
        case AchievementId::COMPLETE_STAGE_2: return "COMPLETE_STAGE_2";
        case AchievementId::COMPLETE_STAGE_3: return "COMPLETE_STAGE_3";
        case AchievementId::COMPLETE_STAGE_4: return "COMPLETE_STAGE_4";
        case AchievementId::COMPLETE_STAGE_5: return "COMPLETE_STAGE_5";
        case AchievementId::TIME_SUB_10: return "TIME_SUB_10";
        case AchievementId::TIME_SUB_5: return "TIME_SUB_5";
        case AchievementId::TIME_SUB_4: return "TIME_SUB_4";
        case AchievementId::TIME_SUB_3_30: return "TIME_SUB_3_30";
        case AchievementId::TIME_SUB_3: return "TIME_SUB_3";
        case AchievementId::EXTRA_DRAGON_HEAD: return "EXTRA_DRAGON_HEAD";
        case AchievementId::EXTRA_LENGTH_2_TOP_PATH: return "EXTRA_LENGTH_2_TOP_PATH";
        case AchievementId::EXTRA_SKIP_STAGE_4: return "EXTRA_SKIP_STAGE_4";
    }
    return {};
}

}  // namespace hk
