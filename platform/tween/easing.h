#pragma once
// Easing curves: progress in [0, 1] to eased progress (overshooting for back and elastic).

#include <optional>
#include <string_view>

namespace hk {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    /// Jolts towards the target and springs back: 0 at both ends.
    Punch,
};

float Evaluate(Ease ease, float t);

/// Names as level data writes them: "Linear", "InOutSine", "Punch", ...
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace hk
