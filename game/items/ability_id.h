#pragma once

namespace hk {

/// Abilities a pick-up can unlock.
enum class AbilityId { Undefined = -1, DoubleJump = 0, Glide = 1, Stroke1 = 100, Cut1 = 200 };

}  // namespace hk
