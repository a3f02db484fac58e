/*
 * Drives the completion screen in two parts: OnEnable starts the timed fades and slides, and
 * OnStart fills in the times and decides whether there is a record to celebrate. OnStart sorts the
 * run into practice, assisted or normal, and only a normal run reaches RecordRunEnd and Celebrate.
 * Main supplies the times and the run's record, and is told through CompleteGame when the restart
 * prompt has come up.
 */
#include "game/flow/win_ui.h"

#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/speedrun/assist_speed.h"
#include "game/ui/base_screen_ui.h"
#include "game/ui/confetti_burst.h"
#include "game/ui/image_ui.h"
#include "game/ui/text_ui.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/text/composite_format.h"
#include "platform/tween/tween_service.h"

namespace hk {

// The strings are the registered names, odd spelling of _congrataFadeTime included; changing one
// changes the name that data has to use. _newRecord is worked out in OnStart and is not
// registered.
void WinUI::RegisterType(TypeRegistry& r) {
    r.Component<WinUI>("WinUI")
        .Field("_congratsFadeDelay", &WinUI::_congratsFadeDelay)
        .Field("_congrataFadeTime", &WinUI::_congrataFadeTime)
        .Field("_congratsImage", &WinUI::_congratsImage)
        .Field("_congratsTexts", &WinUI::_congratsTexts)
        .Field("_headerScreen", &WinUI::_headerScreen)
        .Field("_footerScreen", &WinUI::_footerScreen)
        .Field("_completionText", &WinUI::_completionText)
        .Field("_playtimeText", &WinUI::_playtimeText)
        .Field("_bestTimeText", &WinUI::_bestTimeText)
        .Field("_restartText", &WinUI::_restartText)
        .Field("_restartTextDelay", &WinUI::_restartTextDelay)
        .Field("_confetti", &WinUI::_confetti)
        .Field("_recordSfx", &WinUI::_recordSfx)
        .Field("_recordSfxVolume", &WinUI::_recordSfxVolume)
        .Field("_recordSfxDelay", &WinUI::_recordSfxDelay);
}

void WinUI::OnEnable() {
    if (_congratsImage) _congratsImage->FadeOut(_congrataFadeTime, _congratsFadeDelay, nullptr);
    for (const Ref<TextUI>& text : _congratsTexts)
        if (text) text->FadeOut(_congrataFadeTime, _congratsFadeDelay, nullptr);
    // Both screens are first put in their hidden state, so that Show has a transition to play
    // whatever state they were in before.
    if (_headerScreen) _headerScreen->Hide(true);
    if (_footerScreen) _footerScreen->Hide(true);
    if (_headerScreen) _headerScreen->Show(false);
    if (_footerScreen) _footerScreen->Show(false);
    // CompleteGame is called from this screen only through this fade's callback, so a screen
    // without _restartText does not call it. The callback captures nothing and looks Main up when
    // it runs, so it does not depend on this object still existing.
    if (_restartText)
        _restartText->FadeIn(1, _restartTextDelay, [] {
            if (Main* main = Main::Instance.get()) main->CompleteGame();
        });
}

void WinUI::OnStart() {
    Main* main = Main::Instance.get();
    if (!main) return;
    if (_playtimeText) _playtimeText->SetText(main->GetPlaytime());
    // Tested before the assisted case, so a practice run that was also slowed hides the best time
    // and shows no assisted message.
    if (StageManager::s_isPractice()) {
        if (_bestTimeText) _bestTimeText->gameObject().SetActive(false);
        return;
    }
    if (AssistSpeed::RunAssisted()) {
        // A slowed run is shown as such and keeps no record.
        if (_bestTimeText) {
            _bestTimeText->gameObject().SetActive(true);
            // With s_percent at 80 the text reads "Assisted run (80 % speed): no record kept".
            _bestTimeText->SetTextOverride(Format(ASSISTED_TEXT, AssistSpeed::s_percent).text);
        }
        return;
    }
    // Saved with the run's end, before this screen came up (here only if nothing did that).
    main->RecordRunEnd();
    const Main::RunRecord& record = main->runRecord();
    if (_bestTimeText) {
        _bestTimeText->gameObject().SetActive(main->_showBestTime);
        // Shows the best time from before this run, so a player who beat it can compare the two.
        if (main->_showBestTime) _bestTimeText->SetText(main->GetPreviousBestTime());
    }
    // A first record is saved but not celebrated: previousBest is then 0. With a previousBest of
    // 95 and the new time saved, this is true.
    _newRecord = record.previousBest > 0 && record.saved;
    if (_newRecord) Celebrate();
}

void WinUI::Celebrate() {
    if (TextUI* text = _completionText.get()) {
        text->SetTextColor({1, 0.92156863f, 0.015686275f, 1}, false);
        text->SetTextOverride(NEW_BEST_TIME_TEXT);
        // Tilted before the tween is created, so the swing starts from -2.5 degrees.
        text->transform().SetLocalEulerAngles({0, 0, -2.5f});
        Tweens().RotateZ(text->gameObject(), 5, 0.5f).SetEase(Ease::InOutBack).SetPingPong(-1);
    }
    if (ConfettiBurst* confetti = _confetti.get()) confetti->Burst();
    // The fanfare is optional; the text and confetti above do not depend on it.
    if (!_recordSfx) return;
    // The delayed call may run after this screen is gone, so it holds a Ref and tests it instead
    // of capturing a bare this.
    Ref<WinUI> self(this);
    Tweens().DelayedCall(nullptr, _recordSfxDelay, [self] {
        if (self)
            if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(self->_recordSfx, self->_recordSfxVolume);
    }).SetUnscaled();
}

}  // namespace hk
