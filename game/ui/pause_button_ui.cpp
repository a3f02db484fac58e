/*
 * Keeps the paused flag, the time scale, the pause screen and the two on-screen buttons in step.
 * Toggle is the path for changing state: it clicks, flips the flag, shows or hides the screen and
 * refreshes the buttons last. OnPauseKey offers the press to an open screen first and toggles only
 * if the screen did not use it. Other code reaches the flag through Instance.
 */
#include "game/ui/pause_button_ui.h"

#include "game/audio/audio_manager.h"
#include "game/ui/pause_screen_ui.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/publisher/publisher_service.h"

namespace hk {

void PauseButtonUI::RegisterType(TypeRegistry& r) {
    r.Component<PauseButtonUI>("PauseButtonUI")
        .Field("_pauseButton", &PauseButtonUI::_pauseButton)
        .Field("_unpauseButton", &PauseButtonUI::_unpauseButton)
        .Field("_pauseScreen", &PauseButtonUI::_pauseScreen)
        .Field("_isPaused", &PauseButtonUI::_isPaused)
        .Operation("Toggle", &PauseButtonUI::Toggle)
        .Operation("UpdateButtons", &PauseButtonUI::UpdateButtons);
}

void PauseButtonUI::OnCreate() {
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    HidePauseScreen(true);
    // The HUD is first drawn in the frame that activates it, before any start step runs.
    UpdateButtons();
}

void PauseButtonUI::OnStart() { UpdateButtons(); }

void PauseButtonUI::UpdateButtons() {
    if (_pauseButton) _pauseButton->SetActive(!_isPaused);
    if (_unpauseButton) _unpauseButton->SetActive(_isPaused);
}

void PauseButtonUI::Toggle() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayUIClick();
    // The old state is kept because the flag has to flip before the screen is shown or hidden, and
    // the branch still needs to know which way to go.
    const bool wasPaused = _isPaused;
    _isPaused = !_isPaused;
    if (wasPaused) {
        HidePauseScreen(false);
    } else {
        ShowPauseScreen(false);
        PublisherService::Get().ShowInterstitialAd();
    }
    UpdateButtons();
}

void PauseButtonUI::OnPauseKey() {
    // HandleBackKey is asked only while paused. A screen that is unset or of another type fails
    // the cast, and the key then simply toggles.
    if (auto* screen = dynamic_cast<PauseScreenUI*>(_pauseScreen.get()); _isPaused && screen && screen->HandleBackKey())
        return;
    Toggle();
}

// Game time stops before the screen starts its slide, which runs on real time.
void PauseButtonUI::ShowPauseScreen(bool instant) {
    Time::SetTimeScale(0);
    if (_pauseScreen) _pauseScreen->Show(instant);
}

void PauseButtonUI::HidePauseScreen(bool instant) {
    Time::SetTimeScale(1);
    if (_pauseScreen) _pauseScreen->Hide(instant);
}

}  // namespace hk
