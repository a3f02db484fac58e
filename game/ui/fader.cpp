#include "game/ui/fader.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween_service.h"

namespace hk {

namespace {

// Enough for any chain of fades started from completions; a chain longer than this loops.
constexpr int kMaxFinishRounds = 8;

// A cross-fade's first half starts the second from its completion; finish that one too,
// so the fade asked for now is the only one left running.
void FinishRunningTweens(GameObject& go) {
    TweenService& tweens = Tweens();
    for (int round = 0; round < kMaxFinishRounds && tweens.IsTweening(go); ++round) tweens.Cancel(go, true);
    if (tweens.IsTweening(go)) {
        Log::Warning("Fader on '{}': fade callbacks keep starting fades; dropping them", go.name());
        tweens.Cancel(go, false);
    }
}

}  // namespace

void Fader::OnCreate() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!_image) _image = gameObject().GetComponentInChildren<Image>();
    if (!_image) Log::Error("Fader on '{}' has no overlay image", gameObject().name());
    gameObject().SetActive(_shownOnStart);
    UpdateFade(_shownOnStart ? 1.0f : 0.0f);
}

float Fader::alpha() const {
    const Image* image = _image.get();
    return image ? image->color().a : 0.0f;
}

void Fader::UpdateFade(float t) {
    if (Image* image = _image.get()) image->SetAlpha(t);
}

void Fader::FadeOut(float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(gameObject());
    _isFading = true;
    Ref<Fader> self(this);
    Tweens()
        .Value(&gameObject(), alpha(), 1, time)
        .SetDelay(delay)
        .OnStart([self] {
            if (self) self->gameObject().SetActive(true);
        })
        .OnUpdate([self](float value) {
            if (self) self->UpdateFade(value);
        })
        .OnComplete([self, onComplete = std::move(onComplete)] {
            if (self) self->_isFading = false;
            if (onComplete) onComplete();
        });
}

void Fader::FadeIn(float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(gameObject());
    _isFading = true;
    Ref<Fader> self(this);
    Tweens()
        .Value(&gameObject(), alpha(), 0, time)
        .SetDelay(delay)
        .OnUpdate([self](float value) {
            if (self) self->UpdateFade(value);
        })
        .OnComplete([self, onComplete = std::move(onComplete)] {
            if (self) {
                self->_isFading = false;
                self->gameObject().SetActive(false);
            }
            if (onComplete) onComplete();
        });
}

void Fader::CrossFade(float outTime, float waitTime, float inTime, std::function<void()> onFadeOutComplete,
                      float delay, std::function<void()> onFadeInComplete) {
    Fader* fader = Instance ? Instance.get() : this;
    Ref<Fader> target(fader);
    // The wait is the fade-in's delay: the view stays covered for it, still counted as fading.
    fader->FadeOut(outTime, delay,
                   [target, waitTime, inTime, onFadeOutComplete = std::move(onFadeOutComplete),
                    onFadeInComplete = std::move(onFadeInComplete)] {
                       if (onFadeOutComplete) onFadeOutComplete();
                       if (target) target->FadeIn(inTime, waitTime, onFadeInComplete);
                       else if (onFadeInComplete) onFadeInComplete();
                   });
}

}  // namespace hk
