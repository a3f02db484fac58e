// Sections: the level data's fields and operations; showing and leaving the screen; key and
// button capture; the sound, play and timer options; the display options; pages and links.

#include "game/ui/pause_screen_ui.h"

#include "game/audio/volume_curve.h"
#include "game/camera/camera_controller.h"
#include "game/characters/tutorial_prompts.h"
#include "game/player/blade_trail.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_controller.h"
#include "game/ui/display_settings.h"
#include "game/player/sword.h"
#include "game/ui/pause_button_ui.h"
#include "game/ui/stage_banner.h"
#include "game/ui/text_ui.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/input/web_page.h"
#include "platform/publisher/publisher_service.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

#include <algorithm>

namespace hk {

namespace {

// Removes each match and searches on from the same position, where the following text has moved
// up. `what` must not be empty: an empty string is found at the same place again and again, and
// the loop would not end.
void RemoveAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

void SetLabel(const Ref<TextLabel>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Shows a stored value without raising the toggle's change event, so filling in the page does not
// run the option's handler as if the player had clicked.
void SetToggle(const Ref<Toggle>& toggle, bool on) {
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The level data's fields and operations

void PauseScreenUI::RegisterType(TypeRegistry& r) {
    // The strings are the names under which level data reaches these members, so renaming one here
    // means changing the data that uses it. Operations are the calls that buttons, toggles and
    // sliders can be wired to.
    r.Component<PauseScreenUI>("PauseScreenUI")
        .Base<BaseScreenUI>()
        .Field("_versionText", &PauseScreenUI::_versionText)
        .Field("_mainMenu", &PauseScreenUI::_mainMenu)
        .Field("_subMenu", &PauseScreenUI::_subMenu)
        .Field("_subMenus", &PauseScreenUI::_subMenus)
        .Field("_quitButton", &PauseScreenUI::_quitButton)
        .Field("_assignIndicatorColor", &PauseScreenUI::_assignIndicatorColor)
        .Field("_defaultKeyColor", &PauseScreenUI::_defaultKeyColor)
        .Field("_moveLeft", &PauseScreenUI::_moveLeft)
        .Field("_moveRight", &PauseScreenUI::_moveRight)
        .Field("_swordLeft", &PauseScreenUI::_swordLeft)
        .Field("_swordRight", &PauseScreenUI::_swordRight)
        .Field("_checkpoint", &PauseScreenUI::_checkpoint)
        .Field("_fullReset", &PauseScreenUI::_fullReset)
        .Field("_sfxSlider", &PauseScreenUI::_sfxSlider)
        .Field("_musicSlider", &PauseScreenUI::_musicSlider)
        .Field("_predictiveCameraToggle", &PauseScreenUI::_predictiveCameraToggle)
        .Field("_cameraShakeToggle", &PauseScreenUI::_cameraShakeToggle)
        .Field("_showMillisecondsToggle", &PauseScreenUI::_showMillisecondsToggle)
        .Field("_showBestTimeToggle", &PauseScreenUI::_showBestTimeToggle)
        .Field("_showLapCounterToggle", &PauseScreenUI::_showLapCounterToggle)
        .Field("_keyBindSfxVolume", &PauseScreenUI::_keyBindSfxVolume)
        .Field("_keyBindSfx", &PauseScreenUI::_keyBindSfx)
        .Field("_restoreDefaultSfxVolume", &PauseScreenUI::_restoreDefaultSfxVolume)
        .Field("_restoreDefaultSfx", &PauseScreenUI::_restoreDefaultSfx)
        .Field("_sfxTestClipVolume", &PauseScreenUI::_sfxTestClipVolume)
        .Field("_sfxTestClips", &PauseScreenUI::_sfxTestClips)
        .Field("_activeResetStageColor", &PauseScreenUI::_activeResetStageColor)
        .Field("_stageSelectButtons", &PauseScreenUI::_stageSelectButtons)
        .Field("_padMoveLeft", &PauseScreenUI::_padMoveLeft)
        .Field("_padMoveRight", &PauseScreenUI::_padMoveRight)
        .Field("_padSwordLeft", &PauseScreenUI::_padSwordLeft)
        .Field("_padSwordRight", &PauseScreenUI::_padSwordRight)
        .Field("_padCheckpoint", &PauseScreenUI::_padCheckpoint)
        .Field("_padFullReset", &PauseScreenUI::_padFullReset)
        .Field("_padPause", &PauseScreenUI::_padPause)
        .Field("_fullscreenToggle", &PauseScreenUI::_fullscreenToggle)
        .Field("_vsyncToggle", &PauseScreenUI::_vsyncToggle)
        .Field("_windowSizeText", &PauseScreenUI::_windowSizeText)
        .Field("_tutorialPromptsToggle", &PauseScreenUI::_tutorialPromptsToggle)
        .Field("_bladeTrailToggle", &PauseScreenUI::_bladeTrailToggle)
        .Field("_whereText", &PauseScreenUI::_whereText)
        .Operation("OnClickReturnMenu", &PauseScreenUI::OnClickReturnMenu)
        .Operation("QuitGame", &PauseScreenUI::QuitGame)
        .Operation("QuitToDesktop", &PauseScreenUI::QuitToDesktop)
        .Operation("AssignMoveLeft", &PauseScreenUI::AssignMoveLeft)
        .Operation("AssignMoveRight", &PauseScreenUI::AssignMoveRight)
        .Operation("AssignSwordLeft", &PauseScreenUI::AssignSwordLeft)
        .Operation("AssignSwordRight", &PauseScreenUI::AssignSwordRight)
        .Operation("AssignCheckpoint", &PauseScreenUI::AssignCheckpoint)
        .Operation("AssignFullReset", &PauseScreenUI::AssignFullReset)
        .Operation("AssignPadMoveLeft", &PauseScreenUI::AssignPadMoveLeft)
        .Operation("AssignPadMoveRight", &PauseScreenUI::AssignPadMoveRight)
        .Operation("AssignPadSwordLeft", &PauseScreenUI::AssignPadSwordLeft)
        .Operation("AssignPadSwordRight", &PauseScreenUI::AssignPadSwordRight)
        .Operation("AssignPadCheckpoint", &PauseScreenUI::AssignPadCheckpoint)
        .Operation("AssignPadFullReset", &PauseScreenUI::AssignPadFullReset)
        .Operation("AssignPadPause", &PauseScreenUI::AssignPadPause)
        .Operation("CancelMapping", &PauseScreenUI::CancelMapping)
        .Operation("SetSFXVolume", &PauseScreenUI::SetSFXVolume)
        .Operation("OnSfxSliderDragEnd", &PauseScreenUI::OnSfxSliderDragEnd)
        .Operation("SetMusicVolume", &PauseScreenUI::SetMusicVolume)
        .Operation("DoClickFeedback", &PauseScreenUI::DoClickFeedback)
        .Operation("SetPredictiveCamera", &PauseScreenUI::SetPredictiveCamera)
        .Operation("SetCameraShake", &PauseScreenUI::SetCameraShake)
        .Operation("SetShowMilliseconds", &PauseScreenUI::SetShowMilliseconds)
        .Operation("SetShowBestTime", &PauseScreenUI::SetShowBestTime)
        .Operation("SetShowLapCounter", &PauseScreenUI::SetShowLapCounter)
        .Operation("SetTutorialPrompts", &PauseScreenUI::SetTutorialPrompts)
        .Operation("SetBladeTrail", &PauseScreenUI::SetBladeTrail)
        .Operation("SetFullscreen", &PauseScreenUI::SetFullscreen)
        .Operation("SetVSync", &PauseScreenUI::SetVSync)
        .Operation("NextWindowSize", &PauseScreenUI::NextWindowSize)
        .Operation("RestoreDefaultMapping", &PauseScreenUI::RestoreDefaultMapping)
        .Operation("RestoreDefaultPadMapping", &PauseScreenUI::RestoreDefaultPadMapping)
        .Operation("StageSelect", &PauseScreenUI::StageSelect)
        .Operation("ShowSubmenu", &PauseScreenUI::ShowSubmenu)
        .Operation("Back", &PauseScreenUI::Back)
        .Operation("OpenSite", &PauseScreenUI::OpenSite);
}

// ---------------------------------------------------------------------------------------------
// Showing and leaving the screen

void PauseScreenUI::OnCreate() {
    BaseScreenUI::OnCreate();
    Instance = this;
    if (_quitButton) _quitButton->SetActive(true);
    // Marks the button of the stage that a restart begins from. Stage 0 gets no mark, and a number
    // past the last button is skipped: with 5 buttons, stage 2 colours the third and stage 5
    // colours none.
    const int stage = StageManager::s_resetStage;
    if (stage != 0 && stage > 0 && stage < static_cast<int>(_stageSelectButtons.size()))
        if (Button* button = _stageSelectButtons[static_cast<size_t>(stage)].get())
            if (Image* image = button->gameObject().GetComponent<Image>()) image->SetColor(_activeResetStageColor);
}

void PauseScreenUI::OnDestroy() {
    // OnCreate overwrites Instance without a test, so a newer screen may already stand there; only
    // the screen still registered may clear it.
    if (Instance.get() == this) Instance.reset();
}

// Without a pause button the game counts as not paused, which also makes the option setters do
// nothing.
bool PauseScreenUI::Paused() const { return PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused; }

// The common path of the option setters. Outside a pause it neither clicks nor changes anything,
// so a widget event during play has no effect. `change` runs before this returns, so it need not
// outlive the call.
void PauseScreenUI::OptionChange(const std::function<void()>& change) {
    if (!Paused()) return;
    DoClickFeedback();
    change();
}

void PauseScreenUI::Show(bool instant) {
    Time::SetTimeScale(0);
    // The labels, sliders and toggles are read afresh on each opening, because bindings and
    // options live in other objects and may have changed since. This comes before the screen is
    // shown, so it does not appear with old values.
    UpdateKeyBindText();
    UpdatePadBindText();
    UpdateVolumeSliders();
    UpdateMiscSettings();
    UpdateDisplaySettings();
    UpdateWhereText();
    // The pages switch at once, whatever `instant` says; only the screen as a whole follows that
    // argument. Each opening therefore begins on the main page.
    if (_mainMenu) _mainMenu->Show(true);
    if (_subMenu) _subMenu->Hide(true);
    for (const Ref<GameObject>& page : _subMenus)
        if (page) page->SetActive(false);
    // -1 stands for the main page. HandleBackKey and ActivePage both go by this number, so it must
    // change together with the visible page.
    _openSubmenu = -1;
    if (_versionText) _versionText->SetText(std::string(Application::Version()));
    BaseScreenUI::Show(instant);
}

void PauseScreenUI::Hide(bool instant) {
    // A controller capture would otherwise wait on into play; a keyboard capture may still take
    // the press that closed the screen, as the keys' rules say.
    if (_captureControllerOnly) CancelMapping();
    Time::SetTimeScale(1);
    BaseScreenUI::Hide(instant);
}

void PauseScreenUI::OnClickReturnMenu() {
    // A missing menu, player or pause button is skipped, and the remaining steps still run.
    if (Main* main = Main::Instance.get(); main && main->Menu) main->Menu->SetActive(true);
    if (PlayerController* pc = PlayerController::Instance.get()) pc->ReturnToCheckPoint();
    // Toggle flips whatever state it finds, so this works as a resume only while the game is
    // paused; called during play, it would pause.
    if (PauseButtonUI* pause = PauseButtonUI::Instance.get()) pause->Toggle();
}

// Back to the menu, then the publisher's interstitial (none without a publisher).
void PauseScreenUI::QuitGame() {
    DoClickFeedback();
    OnClickReturnMenu();
    PublisherService::Get().ShowInterstitialAd();
}

void PauseScreenUI::QuitToDesktop() {
    DoClickFeedback();
    // Sound, keys and controller bindings are handed over first, then flushed, and the quit is
    // requested last. A flush ahead of the saves would miss what they write.
    if (AudioManager* audio = AudioManager::Instance.get()) audio->SaveAudioSettings();
    if (PlayerController* pc = PlayerController::Instance.get()) {
        pc->SaveKeyMapping();
        pc->_pad.Save();
    }
    Settings().Flush();
    gameObject().engine().RequestQuit();
}

// Key capture -------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Key and button capture

void PauseScreenUI::StartCapture(const Ref<TextLabel>& label, std::function<void(KeyCode)> assign, bool controllerOnly) {
    // One capture runs at a time: the earlier one is stopped and its label recoloured. This must
    // precede the next line, because CancelMapping clears _captureControllerOnly.
    if (isCapturing()) CancelMapping();
    _captureControllerOnly = controllerOnly;
    _assignmentCoroutine = StartRoutine(HandleAssignUp(label, std::move(assign), controllerOnly));
}

namespace {
// The labels of the six actions' keys and buttons, in kPlayerActions' order.
constexpr Ref<TextLabel> PauseScreenUI::* kKeyLabels[] = {&PauseScreenUI::_moveLeft,   &PauseScreenUI::_moveRight,
                                                          &PauseScreenUI::_swordLeft,  &PauseScreenUI::_swordRight,
                                                          &PauseScreenUI::_checkpoint, &PauseScreenUI::_fullReset};
constexpr Ref<TextLabel> PauseScreenUI::* kPadLabels[] = {
    &PauseScreenUI::_padMoveLeft,   &PauseScreenUI::_padMoveRight,  &PauseScreenUI::_padSwordLeft,
    &PauseScreenUI::_padSwordRight, &PauseScreenUI::_padCheckpoint, &PauseScreenUI::_padFullReset};
// This compares the counts only. Two labels in the wrong order would still compile, and a capture
// would then write its result on another action's label.
static_assert(std::size(kKeyLabels) == kPlayerActions.size() && std::size(kPadLabels) == kPlayerActions.size());
}  // namespace

void PauseScreenUI::AssignKey(PlayerAction action) {
    // The lambda runs frames later, so it copies the action and looks the player up at the moment
    // of the press; if there is none by then, nothing is assigned.
    StartCapture(this->*kKeyLabels[static_cast<size_t>(action)], [action](KeyCode key) {
        if (PlayerController* pc = PlayerController::Instance.get()) pc->key(action) = key;
    }, false);
}

// Works like AssignKey, but writes to the controller bindings; the final true limits the capture
// to controller codes.
void PauseScreenUI::AssignPad(PlayerAction action) {
    StartCapture(this->*kPadLabels[static_cast<size_t>(action)], [action](KeyCode key) {
        if (PlayerController* pc = PlayerController::Instance.get()) pc->_pad.button(action) = key;
    }, true);
}

// Level data calls operations by name, so each action has its own small function here that passes
// on the matching PlayerAction.
void PauseScreenUI::AssignMoveLeft() { AssignKey(PlayerAction::MoveLeft); }
void PauseScreenUI::AssignMoveRight() { AssignKey(PlayerAction::MoveRight); }
void PauseScreenUI::AssignSwordLeft() { AssignKey(PlayerAction::SwordLeft); }
void PauseScreenUI::AssignSwordRight() { AssignKey(PlayerAction::SwordRight); }
void PauseScreenUI::AssignCheckpoint() { AssignKey(PlayerAction::Checkpoint); }
void PauseScreenUI::AssignFullReset() { AssignKey(PlayerAction::FullReset); }
void PauseScreenUI::AssignPadMoveLeft() { AssignPad(PlayerAction::MoveLeft); }
void PauseScreenUI::AssignPadMoveRight() { AssignPad(PlayerAction::MoveRight); }
void PauseScreenUI::AssignPadSwordLeft() { AssignPad(PlayerAction::SwordLeft); }
void PauseScreenUI::AssignPadSwordRight() { AssignPad(PlayerAction::SwordRight); }
void PauseScreenUI::AssignPadCheckpoint() { AssignPad(PlayerAction::Checkpoint); }
void PauseScreenUI::AssignPadFullReset() { AssignPad(PlayerAction::FullReset); }

// The pause button is not one of kPlayerActions and has no keyboard counterpart on this page, so
// it brings its own label and assignment instead of using the tables.
void PauseScreenUI::AssignPadPause() {
    StartCapture(_padPause, [](KeyCode key) {
        if (PlayerController* pc = PlayerController::Instance.get()) pc->_pad._pause = key;
    }, true);
}

// Waits over many frames for one press, then assigns it, relabels and saves. The parameters are
// taken by value because the coroutine goes on after its caller has returned, when references to
// the caller's objects could dangle.
Routine PauseScreenUI::HandleAssignUp(Ref<TextLabel> label, std::function<void(KeyCode)> assignmentOperator,
                                      bool controllerOnly) {
    DoClickFeedback();
    // Remembered so that CancelMapping, which runs outside this routine, can recolour the label.
    _lastLabel = label;
    if (label) label->SetColor(_assignIndicatorColor);
    co_await WaitForEndOfFrame();
    for (;;) {
        // Input is sampled at a frame's start, so the end-of-frame resumption still sees the
        // starting press: the first look is one frame on.
        co_await WaitForNextFrame();
        if (!Input::AnyKeyDown()) continue;
        // Tested before the scan below, so a left click ends the capture with the old binding kept
        // and can never be bound itself. This holds for controller captures too.
        if (Input::GetMouseButtonDown(0)) {
            // What CancelMapping does, from inside: the routine ends here rather than being stopped.
            if (_lastLabel) _lastLabel->SetColor(Color::White());
            break;
        }
        KeyCode bound = KeyCode::None;
        // The first match in list order wins when several keys go down in the same frame.
        for (KeyCode key : ENUM_VALUES()) {
            // During a controller capture, keyboard and mouse codes are passed over. A press of
            // one of them leaves `bound` at None and the wait goes on.
            if (controllerOnly && !IsControllerCode(key)) continue;
            if (Input::GetKeyDown(key)) {
                bound = key;
                break;
            }
        }
        if (bound == KeyCode::None) continue;
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_keyBindSfx, _keyBindSfxVolume);
        // The assignment must come before the saves below, which store what the player object
        // holds at that moment.
        assignmentOperator(bound);
        PlayerController* pc = PlayerController::Instance.get();
        if (controllerOnly) {
            // Controller codes have their own display names, so the two kinds of capture label and
            // save separately.
            if (label) label->SetText(PadBindings::ButtonName(bound));
            if (pc) pc->_pad.Save();
        } else {
            if (label) label->SetText(KeyCodeToString(bound));
            if (pc) pc->SaveKeyMapping();
        }
        break;
    }
    // Reached after a binding and after a click that cancels, so the label ends in the default
    // colour either way.
    if (label) label->SetColor(_defaultKeyColor);
    // Cleared as the routine ends, so a later CancelMapping or StartCapture does not take the
    // finished routine for one still waiting.
    _assignmentCoroutine = {};
    _captureControllerOnly = false;
}

// Ends a capture from outside. A stopped routine does not reach its own closing lines, so the
// handle and the controller flag are reset here. The binding stays as it was, since the assignment
// happens only after a press.
void PauseScreenUI::CancelMapping() {
    if (_assignmentCoroutine) StopRoutine(_assignmentCoroutine);
    _assignmentCoroutine = {};
    _captureControllerOnly = false;
    if (_lastLabel) _lastLabel->SetColor(Color::White());
}

// Shortens names for the small labels: "LeftArrow" becomes "Left" and "Alpha1" becomes "1". Names
// containing neither word pass through unchanged.
std::string PauseScreenUI::KeyCodeToString(KeyCode key) {
    std::string name(KeyCodeName(key));
    RemoveAll(name, "Alpha");
    RemoveAll(name, "Arrow");
    return name;
}

void PauseScreenUI::UpdateKeyBindText() {
    const PlayerController* pc = PlayerController::Instance.get();
    // Without a player there is nothing to read, so the labels keep the text they have.
    if (!pc) return;
    // The action's number is the index into kKeyLabels, which is why that table must follow the
    // order of the enum.
    for (const PlayerActionInfo& a : kPlayerActions)
        SetLabel(this->*kKeyLabels[static_cast<size_t>(a.action)], KeyCodeToString(pc->key(a.action)));
}

void PauseScreenUI::UpdatePadBindText() {
    const PlayerController* pc = PlayerController::Instance.get();
    if (!pc) return;
    const PadBindings& pad = pc->_pad;
    for (const PlayerActionInfo& a : kPlayerActions)
        SetLabel(this->*kPadLabels[static_cast<size_t>(a.action)], PadBindings::ButtonName(pad.button(a.action)));
    // Set apart from the loop, because the pause button is not in kPlayerActions.
    SetLabel(_padPause, PadBindings::ButtonName(pad._pause));
}

void PauseScreenUI::RestoreDefaultMapping() {
    DoClickFeedback();
    if (AudioManager* audio = AudioManager::Instance.get())
        audio->PlayOneShot(_restoreDefaultSfx, _restoreDefaultSfxVolume);
    if (PlayerController* pc = PlayerController::Instance.get()) pc->RestoreDefaultKeyMapping();
    // Read back after the restore, so the labels show what the player object now holds.
    UpdateKeyBindText();
}

void PauseScreenUI::RestoreDefaultPadMapping() {
    DoClickFeedback();
    if (AudioManager* audio = AudioManager::Instance.get())
        audio->PlayOneShot(_restoreDefaultSfx, _restoreDefaultSfxVolume);
    // Only the controller bindings are restored here; the keyboard has its own operation above.
    if (PlayerController* pc = PlayerController::Instance.get()) pc->_pad.RestoreDefaults();
    UpdatePadBindText();
}

// Volumes and options -------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The sound, play and timer options

void PauseScreenUI::UpdateVolumeSliders() {
    const AudioManager* audio = AudioManager::Instance.get();
    if (!audio) return;
    // The sliders show positions on VolumeCurve while the audio manager holds gains, so the value
    // is converted here and turned back by Gain in the setters. Setting it without notice keeps
    // this refresh from calling those setters and saving again.
    if (_sfxSlider) _sfxSlider->SetValueWithoutNotify(VolumeCurve::Position(audio->_globalSfxVolume));
    if (_musicSlider) _musicSlider->SetValueWithoutNotify(VolumeCurve::Position(audio->_globalMusicVolume));
}

void PauseScreenUI::SetSFXVolume(float v) {
    AudioManager* audio = AudioManager::Instance.get();
    // Slider events that arrive outside a pause are ignored, so they cannot overwrite the stored
    // volume.
    if (!Paused() || !audio) return;
    audio->_globalSfxVolume = VolumeCurve::Gain(v);
    // Saved on each change, so a drag saves repeatedly and the volume does not depend on how the
    // screen is left.
    audio->SaveAudioSettings();
}

void PauseScreenUI::SetMusicVolume(float v) {
    AudioManager* audio = AudioManager::Instance.get();
    if (!Paused() || !audio) return;
    audio->_globalMusicVolume = VolumeCurve::Gain(v);
    audio->SaveAudioSettings();
}

// Plays a sample when the slider is let go, not at each step of the drag. MenuNavigator raises the
// same drag-end event after a key step, so keyboard changes can be heard too.
void PauseScreenUI::OnSfxSliderDragEnd() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfxTestClips, _sfxTestClipVolume);
}

void PauseScreenUI::DoClickFeedback() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayUIClick();
}

// Copies the current options into the toggles. The camera and the main object may each be missing;
// their toggles then keep their state while the others are still refreshed.
void PauseScreenUI::UpdateMiscSettings() {
    if (const CameraController* cam = CameraController::Instance.get()) {
        SetToggle(_predictiveCameraToggle, cam->_isDynamic);
        SetToggle(_cameraShakeToggle, cam->_canCameraShake);
    }
    if (const Main* main = Main::Instance.get()) {
        SetToggle(_showMillisecondsToggle, main->_showMilliseconds);
        SetToggle(_showBestTimeToggle, main->_showBestTime);
        SetToggle(_showLapCounterToggle, main->_showLapCounter);
    }
    SetToggle(_tutorialPromptsToggle, TutorialPrompts::Enabled());
    if (Toggle* trail = _bladeTrailToggle.get()) {
        // While the trail is locked its toggle cannot be used, and MenuNavigator leaves it out of
        // the focus order because it lists interactable widgets only.
        trail->SetInteractable(BladeTrail::Unlocked());
        SetToggle(_bladeTrailToggle, BladeTrail::Shown());
    }
}

// The setters from here on share one form: OptionChange checks for the pause and clicks, then the
// lambda finds its target. If the target is missing, the click still sounds but no option changes.
void PauseScreenUI::SetPredictiveCamera(bool b) {
    OptionChange([b] {
        if (CameraController* cam = CameraController::Instance.get()) cam->SetIsDynamic(b);
    });
}

void PauseScreenUI::SetCameraShake(bool b) {
    OptionChange([b] {
        if (CameraController* cam = CameraController::Instance.get()) cam->SetCanShake(b);
    });
}

void PauseScreenUI::SetShowMilliseconds(bool b) {
    OptionChange([b] {
        if (Main* main = Main::Instance.get()) main->SaveShowMilliseconds(b);
    });
}

void PauseScreenUI::SetShowBestTime(bool b) {
    OptionChange([b] {
        if (Main* main = Main::Instance.get()) main->SaveShowBestTimeSetting(b);
    });
}

void PauseScreenUI::SetShowLapCounter(bool b) {
    OptionChange([b] {
        if (Main* main = Main::Instance.get()) main->SaveShowLaps(b);
    });
}

void PauseScreenUI::SetTutorialPrompts(bool b) {
    OptionChange([b] { TutorialPrompts::SetEnabled(b); });
}

void PauseScreenUI::SetBladeTrail(bool b) {
    // Tested ahead of OptionChange, so a locked trail gives no click either.
    if (!BladeTrail::Unlocked()) return;
    OptionChange([b] { BladeTrail::SetEnabled(b); });
}

// Builds the line that tells the player the stage and the sword's form. It is filled in when the
// screen opens and not refreshed while it stays open.
void PauseScreenUI::UpdateWhereText() {
    TextUI* text = _whereText.get();
    if (!text) return;
    const StageManager* stages = StageManager::Instance.get();
    // The stage manager knows best; without one, the area's stage is used if it is set, and
    // otherwise the stage a restart would begin from.
    const int stage = stages ? stages->_activeStage : StageManager::s_areaStage.value_or(StageManager::s_resetStage);
    const StageBanner* banner = StageBanner::Instance.get();
    // Stages count from 0 but are shown from 1, so without a banner stage 2 reads "Stage 3".
    const std::string title = banner ? banner->StageTitle(stage) : "Stage " + std::to_string(stage + 1);
    const PlayerController* pc = PlayerController::Instance.get();
    const Sword* sword = pc ? pc->_sword.get() : nullptr;
    // The length also counts from 0: length 0 is form 1. Without a sword the text reads as form 1
    // of 1.
    const int form = sword ? sword->length() + 1 : 1;
    // An empty sprite list would give a total of 0, so the total is held at 1 or more.
    const int forms = sword ? std::max<int>(1, static_cast<int>(sword->_swordSprites.size())) : 1;
    text->SetText(title, form, forms);
}

// ---------------------------------------------------------------------------------------------
// The display options

void PauseScreenUI::UpdateDisplaySettings() {
    const DisplaySettings* display = DisplaySettings::Instance.get();
    // Without display settings the toggles and the size label stay as they are.
    if (!display) return;
    SetToggle(_fullscreenToggle, display->_fullscreen);
    SetToggle(_vsyncToggle, display->_vsync);
    SetLabel(_windowSizeText, display->WindowSizeText());
}

void PauseScreenUI::SetFullscreen(bool b) {
    OptionChange([b] {
        if (DisplaySettings* display = DisplaySettings::Instance.get()) display->SetFullscreen(b);
    });
}

void PauseScreenUI::SetVSync(bool b) {
    OptionChange([b] {
        if (DisplaySettings* display = DisplaySettings::Instance.get()) display->SetVSync(b);
    });
}

void PauseScreenUI::NextWindowSize() {
    OptionChange([] {
        if (DisplaySettings* display = DisplaySettings::Instance.get()) display->NextWindowSize();
    });
    // The change has already run by now, so the label picks up the new size. Outside a pause the
    // size is unchanged and this just writes the same values again.
    UpdateDisplaySettings();
}

// Pages ----------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Pages and links

void PauseScreenUI::StageSelect(int stage) {
    // The level may have fewer stages than the page has buttons: the run would start on the
    // last stage while the timer and achievements read the stage that was pressed.
    if (const StageManager* stages = StageManager::Instance.get(); stages && !stages->_stages.empty())
        stage = std::min(stage, static_cast<int>(stages->_stages.size()) - 1);
    // With 5 stages, button 7 is lowered to 4 above, and a negative number becomes 0 here. The
    // value is static, so it outlasts this screen; it must be set before the restart, and the next
    // screen's OnCreate reads it to mark the button.
    StageManager::s_resetStage = std::max(stage, 0);
    GameplayUtils::RestartGame(true);
}

// Switches on the page whose index matches and switches off the others, so at most one is active
// inside the sub-menu panel. An unset entry is skipped.
void PauseScreenUI::ShowSubmenu(int activeIndex) {
    DoClickFeedback();
    for (size_t i = 0; i < _subMenus.size(); ++i)
        if (_subMenus[i]) _subMenus[i]->SetActive(static_cast<int>(i) == activeIndex);
    // MenuNavigator notices the page change through ActivePage, which reads this number.
    _openSubmenu = activeIndex;
    if (_mainMenu) _mainMenu->Hide(false);
    if (_subMenu) _subMenu->Show(false);
}

void PauseScreenUI::Back() {
    DoClickFeedback();
    // A capture left waiting would bind the next key pressed on the main page.
    if (isCapturing()) CancelMapping();
    _openSubmenu = -1;
    // The sub-page itself stays active so that it remains visible while the panel hides; the next
    // ShowSubmenu or Show switches it off.
    if (_subMenu) _subMenu->Hide(false);
    if (_mainMenu) _mainMenu->Show(false);
}

void PauseScreenUI::OpenSite(std::string site) {
    DoClickFeedback();
    WebPage::Open(site);
}

// True means the press was used to step back. On false the callers toggle the pause instead: that
// is the answer on the main page and while a capture waits.
bool PauseScreenUI::HandleBackKey() {
    if (_openSubmenu < 0 || isCapturing()) return false;
    Back();
    return true;
}

// Tells MenuNavigator where the focus belongs. An unset sub-page gives null, on which the
// navigator drops its focus; -1 or an index past the list gives the main page.
GameObject* PauseScreenUI::ActivePage() const {
    if (_openSubmenu >= 0 && _openSubmenu < static_cast<int>(_subMenus.size()))
        return _subMenus[static_cast<size_t>(_openSubmenu)].get();
    return _mainMenu ? &_mainMenu->gameObject() : nullptr;
}

}  // namespace hk
