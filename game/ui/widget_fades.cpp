#include "game/ui/widget_fades.h"

#include "platform/log/log.h"

namespace hk {

namespace {
// Enough for any chain of fades started from completions; a chain longer than this loops.
constexpr int kMaxFinishRounds = 8;
}  // namespace

void FinishRunningTweens(GameObject& go, std::string_view who) {
    TweenService& tweens = Tweens();
    for (int round = 0; round < kMaxFinishRounds && tweens.IsTweening(go); ++round) tweens.Cancel(go, true);
    if (tweens.IsTweening(go)) {
        Log::Warning("{} on '{}': fade callbacks keep starting fades; dropping them", who, go.name());
        tweens.Cancel(go, false);
    }
}

}  // namespace hk
