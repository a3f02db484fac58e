/*
 * Scales a panel up to full size on show and down to MIN_SCALE on hide, switching its object on
 * before it grows and off once it has shrunk. The animated paths first cancel the object's running
 * tweens without their completions.
 */
#include "game/ui/scale_in_ui.h"

#include "platform/core/game_object.h"
#include "platform/tween/tween_service.h"

namespace hk {

void ScaleInUI::Show(bool instant) {
    gameObject().SetActive(true);
    if (instant) {
        transform().SetLocalScale({1, 1, 1});
        return;
    }
    transform().SetLocalScale(Vec3(MIN_SCALE));
    Tweens().Cancel(gameObject(), false);
    Tweens().Scale(gameObject(), {1, 1, 1}, _transitionInTime).SetEase(_transitionInEase).SetDelay(_transitionInDelay);
}

void ScaleInUI::Hide(bool instant) {
    if (instant) {
        transform().SetLocalScale(Vec3(MIN_SCALE));
        gameObject().SetActive(false);
        return;
    }
    Tweens().Cancel(gameObject(), false);
    // The completion tests a Ref before use because the object may be gone when the delayed tween
    // ends.
    Ref<GameObject> self(&gameObject());
    Tweens()
        .Scale(gameObject(), Vec3(MIN_SCALE), _transitionOutTime)
        .SetEase(_transitionOutEase)
        .SetDelay(_transitionOutDelay)
        .OnComplete([self] {
            if (self) self->SetActive(false);
        });
}

}  // namespace hk
