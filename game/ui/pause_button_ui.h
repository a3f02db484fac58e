#pragma once
// The pause toggle: a pair of on-screen buttons (exactly one shown) and the paused flag the
// rest of the game reads. Pausing shows the pause screen and stops game time; resuming
// hides it and restarts game time.
//
// Rules:
// - One per game: a later one destroys its own object at creation. One whose destruction is
//   pending does not count, so the pause button of a freshly loaded scene takes over.
// - Creation hides the pause screen at once and sets the time scale to 1, so every new
//   scene (a restart included) starts unpaused at full speed.
// - The flag flips before the screen is shown, so whatever the screen sets up already
//   reads the game as paused.
// - Missing level-data references are skipped; the flag and time scale still follow.

#include "game/ui/base_screen_ui.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class GameObject;
class TypeRegistry;

class PauseButtonUI : public Behaviour {
public:
    static inline Ref<PauseButtonUI> Instance;

    Ref<GameObject> _pauseButton;    // shown while playing
    Ref<GameObject> _unpauseButton;  // shown while paused
    Ref<BaseScreenUI> _pauseScreen;
    bool _isPaused = false;

    /// Click, flip the flag, then show (time scale 0) or hide (time scale 1) the pause screen.
    void Toggle();
    void UpdateButtons();
    /// Escape or the controller's pause button: a settings page open on the pause screen steps
    /// back to its main page; otherwise Toggle.
    void OnPauseKey();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowPauseScreen(bool instant);
    void HidePauseScreen(bool instant);
};

}  // namespace hk
