#pragma once
// The pause and settings screen: while shown game time stands still. Its main page leads to
// sub-pages (settings, controls, stage select, achievements, quitting) that slide in its place;
// its operations are bound to the buttons, sliders and toggles of the level data.
//
// Rules:
// - Key capture: the press that starts a capture is never taken (the capture first waits for
//   the frame's end); then, in the first frame with any press, the primary pointer button
//   cancels, or else the lowest listed code pressed is bound. No conflict check: two actions
//   may share a key. Every code the input service reports can be bound on the keyboard set,
//   Escape included (that same press also closes the screen).
// - The controller set is captured the same way but takes only controller codes; other keys
//   keep it waiting.
// - The option and volume setters act only while the pause button reads paused, whatever
//   their widget reports.
// - Pages are reset on every Show: the main page shown, the sub-pages hidden.

#include "game/audio/audio_manager.h"
#include "game/player/pad_bindings.h"
#include "game/player/player_actions.h"
#include "game/ui/base_screen_ui.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/input/key_code.h"
#include "platform/core/routine.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace hk {

class Button;
class Image;
class Slider;
class TextLabel;
class TextUI;
class Toggle;
class TypeRegistry;

class PauseScreenUI : public BaseScreenUI {
public:
    static inline Ref<PauseScreenUI> Instance;
    /// Every key code of the input service, ascending: the keys a capture scans.
    static std::span<const KeyCode> ENUM_VALUES() { return AllKeyCodes(); }

    Ref<TextUI> _versionText;
    Ref<BaseUI> _mainMenu;
    Ref<BaseUI> _subMenu;
    std::vector<Ref<GameObject>> _subMenus;
    Ref<GameObject> _quitButton;
    Color _assignIndicatorColor{1, 0, 0, 1};
    Color _defaultKeyColor{0, 0, 0, 1};
    Ref<TextLabel> _moveLeft, _moveRight, _swordLeft, _swordRight, _checkpoint, _fullReset;
    Ref<Slider> _sfxSlider, _musicSlider;
    Ref<Toggle> _predictiveCameraToggle, _cameraShakeToggle, _showMillisecondsToggle, _showBestTimeToggle,
        _showLapCounterToggle;
    float _keyBindSfxVolume = 1;
    SoundClip _keyBindSfx;
    float _restoreDefaultSfxVolume = 1;
    SoundClip _restoreDefaultSfx;
    float _sfxTestClipVolume = 1;
    std::vector<SoundClip> _sfxTestClips;
    Color _activeResetStageColor{0, 1, 0, 1};
    std::vector<Ref<Button>> _stageSelectButtons;

    // Beyond the phone's screen: the controller's labels and the display options.
    Ref<TextLabel> _padMoveLeft, _padMoveRight, _padSwordLeft, _padSwordRight, _padCheckpoint, _padFullReset,
        _padPause;
    Ref<Toggle> _fullscreenToggle, _vsyncToggle;
    Ref<TextLabel> _windowSizeText;
    Ref<Toggle> _tutorialPromptsToggle;
    /// Takes presses only once the cave's ember has been earned.
    Ref<Toggle> _bladeTrailToggle;
    /// Where the run is: "{0}" the stage being played, "{1}" and "{2}" the blade's form and forms.
    Ref<TextUI> _whereText;

    void Show(bool instant) override;
    void Hide(bool instant) override;

    void OnClickReturnMenu();
    void QuitGame();
    /// Saves everything and ends the program (the confirmation page's yes).
    void QuitToDesktop();

    void AssignMoveLeft();
    void AssignMoveRight();
    void AssignSwordLeft();
    void AssignSwordRight();
    void AssignCheckpoint();
    void AssignFullReset();
    void AssignPadMoveLeft();
    void AssignPadMoveRight();
    void AssignPadSwordLeft();
    void AssignPadSwordRight();
    void AssignPadCheckpoint();
    void AssignPadFullReset();
    void AssignPadPause();
    void CancelMapping();
    /// Captures the keyboard key or the controller button of `action` (the Assign operations).
    void AssignKey(PlayerAction action);
    void AssignPad(PlayerAction action);
    bool isCapturing() const { return static_cast<bool>(_assignmentCoroutine); }

    /// The key's name with every "Alpha" and then every "Arrow" removed: "Alpha0" shows as 0.
    static std::string KeyCodeToString(KeyCode key);
    void UpdateKeyBindText();
    void UpdatePadBindText();

    void UpdateVolumeSliders();
    void SetSFXVolume(float v);
    void OnSfxSliderDragEnd();
    void SetMusicVolume(float v);
    void DoClickFeedback();

    void UpdateMiscSettings();
    void SetPredictiveCamera(bool b);
    void SetCameraShake(bool b);
    void SetShowMilliseconds(bool b);
    void SetShowBestTime(bool b);
    void SetShowLapCounter(bool b);
    void SetTutorialPrompts(bool b);
    void SetBladeTrail(bool b);

    /// Fills `_whereText` with the stage being played (in the side cave too) and the blade's form.
    void UpdateWhereText();
    void UpdateDisplaySettings();
    void SetFullscreen(bool b);
    void SetVSync(bool b);
    void NextWindowSize();

    void RestoreDefaultMapping();
    void RestoreDefaultPadMapping();
    void StageSelect(int stage);
    void ShowSubmenu(int activeIndex);
    void Back();
    void OpenSite(std::string site);

    /// A sub-page is open and no capture runs: step back to the main page. False otherwise,
    /// when the pause key is the pause toggle's.
    bool HandleBackKey();
    /// The page the player is on: the main page, or the sub-page shown.
    GameObject* ActivePage() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    Routine HandleAssignUp(Ref<TextLabel> label, std::function<void(KeyCode)> assignmentOperator, bool controllerOnly);

    RoutineHandle _assignmentCoroutine;
    Ref<TextLabel> _lastLabel;

private:
    void StartCapture(const Ref<TextLabel>& label, std::function<void(KeyCode)> assign, bool controllerOnly);
    bool Paused() const;
    /// The option setters' rule: only while paused, then a click and the change.
    void OptionChange(const std::function<void()>& change);
    int _openSubmenu = -1;
    bool _captureControllerOnly = false;
};

}  // namespace hk
