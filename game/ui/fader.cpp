/*
 * Covers and uncovers the view by tweening the alpha of one overlay image. FadeOut and FadeIn
 * share a shape: finish the tween still running on this object, mark the fader as fading, then
 * tween from the present alpha to 1 or 0. The tween callbacks hold a Ref to the fader and test it,
 * so they can outlive it. CrossFade joins the two by starting the fade-in from the fade-out's
 * completion callback.
 */
#include "game/ui/fader.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "game/ui/widget_fades.h"
#include "platform/tween/tween_service.h"

namespace hk {

void Fader::OnCreate() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!_image) _image = gameObject().GetComponentInChildren<Image>();
    if (!_image) Log::Error("Fader on '{}' has no overlay image", gameObject().name());
    gameObject().SetActive(_shownOnStart);
    // Done after the image lookup above, since UpdateFade skips a missing image. A fader that
    // starts hidden is left inactive with alpha 0.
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
    // Must come before the flag is set: the finished tween's completion callback clears _isFading,
    // which would wipe out the new fade's mark.
    FinishRunningTweens(gameObject(), "Fader");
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
            // Cleared before the caller's callback, so a callback that starts another fade leaves
            // the flag true.
            if (self) self->_isFading = false;
            if (onComplete) onComplete();
        });
}

void Fader::FadeIn(float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(gameObject(), "Fader");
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
                       // If the fader is gone by now there is nothing to uncover, but the caller
                       // still gets its final callback.
                       if (target) target->FadeIn(inTime, waitTime, onFadeInComplete);
                       else if (onFadeInComplete) onFadeInComplete();
                   });
}

}  // namespace hk
