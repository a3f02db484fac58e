#pragma once
// What the pick-ups share: the floating text over the knight, and the largest amounts level
// data may give.

#include "platform/core/color.h"

#include <string_view>

namespace hk {

struct ItemFeedback {
    static constexpr float RANDOM_FACTOR = 0.5f;
    static constexpr float STAY_TIME = 0.5f;
    static constexpr int MOST_MONEY = 1000000;
    static constexpr int MOST_AMOUNT = 10000;

    /// Throws `text` at the player actor's position; nothing without a player or a text manager.
    static void Throw(std::string_view text, Color c);
};

}  // namespace hk
