/*
 * Show and Hide slide the panel's local position between `_originalPos` and HiddenPosition(), or
 * set it directly when the call is instant or the slide's time is zero or less.
 */
#include "game/ui/base_screen_ui.h"

#include "platform/core/game_object.h"
#include "platform/tween/tween_service.h"

namespace hk {

void BaseScreenUI::Init() { BaseUI::Init(); }

void BaseScreenUI::Show(bool instant) {
    gameObject().SetActive(true);
    if (instant || _transitionInTime <= 0) {
        transform().SetLocalPosition(_originalPos);
        return;
    }
    // A slide-out still under way would otherwise reach its completion callback and switch the
    // shown panel off.
    Tweens().Cancel(gameObject(), false);
    Tweens()
        .MoveLocal(gameObject(), _originalPos, _transitionInTime)
        .SetUnscaled()
        .SetEase(_transitionInEase)
        .SetDelay(_transitionInDelay);
}

void BaseScreenUI::Hide(bool instant) {
    // The default `_outPos` of (0, 1, 0) gives (0, 700, 0).
    const Vec3 hidden = HiddenPosition();
    if (instant || _transitionOutTime <= 0) {
        gameObject().SetActive(false);
        transform().SetLocalPosition(hidden);
        return;
    }
    Tweens().Cancel(gameObject(), false);
    Ref<GameObject> self(&gameObject());
    Tweens()
        .MoveLocal(gameObject(), hidden, _transitionOutTime)
        .SetUnscaled()
        .SetEase(_transitionOutEase)
        .SetDelay(_transitionOutDelay)
        .OnComplete([self] {
            if (self) self->SetActive(false);
        });
}

}  // namespace hk
