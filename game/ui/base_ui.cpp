/*
 * Switches the object on or off through delayed calls, each holding a Ref that is tested when the
 * delay ends, as the object may be gone by then.
 */
#include "game/ui/base_ui.h"

#include "game/audio/audio_manager.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween_service.h"

namespace hk {

void BaseUI::OnCreate() { Init(); }

void BaseUI::Init() {
    // Repeated calls change nothing, so Init can be called again after OnCreate.
    if (_initialized) return;
    _initialized = true;
}

void BaseUI::Show(bool) {
    Ref<GameObject> self(&gameObject());
    Tweens().DelayedCall(&gameObject(), _transitionInDelay, [self] {
        if (self) self->SetActive(true);
    });
}

void BaseUI::Hide(bool) {
    Ref<GameObject> self(&gameObject());
    Tweens().DelayedCall(&gameObject(), _transitionOutDelay, [self] {
        if (self) self->SetActive(false);
    });
}

void BaseUI::PlayDefaultClickSound() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(audio->_uiClickSfx, audio->_clickVolume);
}

}  // namespace hk
