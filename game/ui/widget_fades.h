#pragma once
// The fades that labels, images and the fader share, as value tweens on game time.

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/tween/tween_service.h"

#include <functional>
#include <string_view>

namespace hk {

/// Cancels every tween of `go`, running their completions. A completion may start the next
/// fade on the same object (a cross-fade does); that one is finished too, so the fade asked
/// for next is the only one left. `who` names the widget in the warning about endless chains.
void FinishRunningTweens(GameObject& go, std::string_view who);

/// Alpha from 1 to 0 after `delay`, then the object goes off and `onComplete` runs.
/// `W` is a behaviour with SetAlpha(float).
template <class W>
void FadeWidgetOut(W& widget, std::string_view who, float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(widget.gameObject(), who);
    Ref<W> self(&widget);
    Tweens()
        .Value(&widget.gameObject(), 1, 0, time)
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

/// Alpha 0 at once; when `delay` is over the object comes on and the alpha rises to 1.
template <class W>
void FadeWidgetIn(W& widget, std::string_view who, float time, float delay, std::function<void()> onComplete) {
    FinishRunningTweens(widget.gameObject(), who);
    widget.SetAlpha(0);
    Ref<W> self(&widget);
    Tweens()
        .Value(&widget.gameObject(), 0, 1, time)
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

}  // namespace hk
