#include "game/ui/image_ui.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween_service.h"

namespace hk {

namespace {

// Enough for any chain of fades started from completions; a chain longer than this loops.
constexpr int kMaxFinishRounds = 8;

// A finished fade's callback may start the next fade on the same object; finish that one
// too, so the fade asked for now is the only one left running.
void FinishRunningTweens(GameObject& go) {
    TweenService& tweens = Tweens();
    for (int round = 0; round < kMaxFinishRounds && tweens.IsTweening(go); ++round) tweens.Cancel(go, true);
    if (tweens.IsTweening(go)) {
        Log::Warning("ImageUI on '{}': fade callbacks keep starting fades; dropping them", go.name());
        tweens.Cancel(go, false);
    }
}

}  // namespace

void ImageUI::OnCreate() {
    if (!_image) Log::Error("ImageUI on '{}' has no image to fade", gameObject().name());
}

void ImageUI::FadeOut(float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(gameObject());
    Ref<ImageUI> self(this);
    Tweens()
        .Value(&gameObject(), 1, 0, time)
        .SetDelay(delay)
        .OnUpdate([self](float value) {
            if (self) self->SetAlpha(value);
        })
        .OnComplete([self, onComplete = std::move(onComplete)] {
            if (self) {
                self->SetAlpha(0);
                self->gameObject().SetActive(false);
            }
            if (onComplete) onComplete();
        });
}

void ImageUI::FadeIn(float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(gameObject());
    SetAlpha(0);
    Ref<ImageUI> self(this);
    Tweens()
        .Value(&gameObject(), 0, 1, time)
        .SetDelay(delay)
        .OnStart([self] {
            if (self) self->gameObject().SetActive(true);
        })
        .OnUpdate([self](float value) {
            if (self) self->SetAlpha(value);
        })
        .OnComplete([self, onComplete = std::move(onComplete)] {
            if (self) self->SetAlpha(1);
            if (onComplete) onComplete();
        });
}

void ImageUI::SetAlpha(float t) {
    if (Image* image = _image.get()) image->SetAlpha(t);
}

}  // namespace hk
