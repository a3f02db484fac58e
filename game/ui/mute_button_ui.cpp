/*
 * Shows one of two buttons according to the audio manager's mute flag, and flips that flag on a
 * click. The flag is read afresh at each refresh, so a mute changed elsewhere shows here only once
 * UpdateButtons runs again.
 */
#include "game/ui/mute_button_ui.h"

#include "game/audio/audio_manager.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void MuteButtonUI::RegisterType(TypeRegistry& r) {
    r.Component<MuteButtonUI>("MuteButtonUI")
        .Field("_muteButton", &MuteButtonUI::_muteButton)
        .Field("_unmuteButton", &MuteButtonUI::_unmuteButton)
        .Operation("Toggle", &MuteButtonUI::Toggle)
        .Operation("UpdateButtons", &MuteButtonUI::UpdateButtons);
}

// Also at creation: the HUD is first drawn in the frame that activates it, before any start step.
void MuteButtonUI::OnCreate() { UpdateButtons(); }

void MuteButtonUI::OnStart() { UpdateButtons(); }

void MuteButtonUI::UpdateButtons() {
    const AudioManager* audio = AudioManager::Instance.get();
    const bool muted = audio && audio->_mute;
    if (_muteButton) _muteButton->SetActive(!muted);
    if (_unmuteButton) _unmuteButton->SetActive(muted);
}

void MuteButtonUI::Toggle() {
    if (AudioManager* audio = AudioManager::Instance.get()) {
        audio->PlayUIClick();
        audio->ToggleMute();
    }
    // Comes after the flip, because UpdateButtons reads the manager's flag; run earlier it would
    // leave the old button showing.
    UpdateButtons();
}

}  // namespace hk
