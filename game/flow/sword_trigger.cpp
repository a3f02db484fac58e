/*
 * Runs the end of a stage as a coroutine that starts when a collider enters the trigger.
 * OnTriggerEnter sets the flags and sends the notifications at once, then DoEndSequence spreads
 * the rest over timed waits and splits into a last-stage ending or a move to the next stage.
 * StageManager's _stageComplete is shared by the triggers and holds the others back while a
 * sequence runs. Because objects can go away during a wait, the singletons are looked up again
 * after waits instead of being kept.
 */
#include "game/flow/sword_trigger.h"

#include "game/camera/camera_controller.h"
#include "game/characters/black_smith.h"
#include "game/characters/dialog_ui.h"
#include "game/characters/tutorial_trigger.h"
#include "game/events/event_manager.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/dragon.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "platform/data/type_registry.h"

namespace hk {

// Registers _activated, which changes during play, alongside the authored settings.
void SwordTrigger::RegisterType(TypeRegistry& r) {
    r.Component<SwordTrigger>("SwordTrigger")
        .Field("_achievementId", &SwordTrigger::_achievementId)
        .Field("_tutorial", &SwordTrigger::_tutorial)
        .Field("_fadeTime", &SwordTrigger::_fadeTime)
        .Field("_eyeScale", &SwordTrigger::_eyeScale)
        .Field("_headSprite", &SwordTrigger::_headSprite)
        .Field("_sfxVolume", &SwordTrigger::_sfxVolume)
        .Field("_sfx", &SwordTrigger::_sfx)
        .Field("_dialog", &SwordTrigger::_dialog)
        .Field("_dialogVolume", &SwordTrigger::_dialogVolume)
        .Field("_dialogSfx", &SwordTrigger::_dialogSfx)
        .Field("_blackSmithDialog", &SwordTrigger::_blackSmithDialog)
        .Field("_blackSmithDialogVolume", &SwordTrigger::_blackSmithDialogVolume)
        .Field("_blackSmithDialogSfx", &SwordTrigger::_blackSmithDialogSfx)
        .Field("_activated", &SwordTrigger::_activated);
}

namespace {
// Does nothing without an AudioManager, so callers need no check of their own.
void Play(const SoundClip& clip, float volume) {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(clip, volume);
}

void Shake(float duration, float intensity) {
    if (CameraController* cam = CameraController::Instance.get()) cam->Shake(duration, intensity, false);
}
}  // namespace

void SwordTrigger::OnTriggerEnter(Collider&) {
    StageManager* stages = StageManager::Instance.get();
    // Two separate locks: _activated belongs to this trigger and is not cleared here, while
    // _stageComplete covers the whole row of stages and is cleared when an ordinary sequence
    // finishes.
    if (_activated || (stages && stages->_stageComplete)) return;
    if (TutorialTrigger* tutorial = _tutorial.get()) tutorial->Complete();
    Play(_sfx, _sfxVolume);
    // Both locks are set before the routine starts, so a second collider entering during the first
    // wait is turned away.
    _activated = true;
    if (stages) stages->_stageComplete = true;
    // Listeners get the stage that is ending, since the active stage changes only later in the
    // routine; without a StageManager they get 0.
    EventManager::onStageEndStarted.Dispatch(stages ? stages->_activeStage : 0);
    if (AchievementManager* achievements = AchievementManager::Instance.get())
        achievements->UnlockAchievement(_achievementId);
    StartRoutine(DoEndSequence());
}

Routine SwordTrigger::DoEndSequence() {
    co_await WaitForSeconds(HIT_WAIT);

    PlayerController* pc = PlayerController::Instance.get();
    if (Dragon* dragon = Dragon::Instance.get()) {
        dragon->ShowDialog(_dialog);
        dragon->SetEyeScale(_eyeScale);
        dragon->SetHeadSprite(_headSprite);
    }
    Play(_dialogSfx, _dialogVolume);
    // The player keeps control through the first wait and loses it only once the dragon speaks.
    // The ordinary path gives it back at its end.
    if (pc) pc->_allowControl = false;
    co_await WaitForSeconds(LINE_WAIT);

    StageManager* stages = StageManager::Instance.get();
    // With five stages this holds when _activeStage is 4. Without a StageManager the ordinary path
    // is taken.
    if (stages && stages->isLastStage()) {
        Shake(ROAR_SHAKE_TIME, ROAR_SHAKE_INTENSITY);
        if (Dragon* dragon = Dragon::Instance.get())
            if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(dragon->_wakeSfx, dragon->_wakeSfxVolume);
        co_await WaitForSeconds(ROAR_WAIT);
        // The line has been heard: its bubble would sit under the completion screen's words.
        if (Dragon* dragon = Dragon::Instance.get())
            if (DialogUI* bubble = dragon->_dialogUI.get()) bubble->Hide();
        // Control stays off and the stage complete until the restart.
        if (Main* main = Main::Instance.get()) main->EndGame();
        // Leaves before the burn, the respawn and the steps that would release control and
        // _stageComplete.
        co_return;
    }

    if (Dragon* dragon = Dragon::Instance.get()) {
        dragon->StartFire();
        if (DialogUI* bubble = dragon->_dialogUI.get()) bubble->Hide();
    }
    // Fetched again because the pointer taken before the last wait may no longer be valid.
    pc = PlayerController::Instance.get();
    if (pc && pc->_playerActor) pc->_playerActor->TriggerKill();
    co_await WaitForSeconds(FIRE_WAIT);

    if (Fader* fader = Fader::Instance.get()) fader->FadeOut(_fadeTime, 0, nullptr);
    // The fade has no callback, so this wait, equal to the fade's length, is what keeps the
    // respawn from showing. It runs even without a Fader.
    co_await WaitForSeconds(_fadeTime);

    // Covered: the knight back at the start with a longer blade, the room one stage on.
    pc = PlayerController::Instance.get();
    if (pc) {
        pc->RespawnPlayer();
        if (Sword* sword = pc->_sword.get()) sword->Grow();
    }
    // Still under cover. _stageComplete stays true across the stage change, so the next trigger
    // cannot fire until the knight has been revived.
    if ((stages = StageManager::Instance.get())) stages->TransitionToNextStage();
    if (Dragon* dragon = Dragon::Instance.get()) {
        dragon->StopFire();
        dragon->MoveHeadToSleepPosition();
    }
    // Holds the cover for one more _fadeTime before the fade in begins.
    co_await WaitForSeconds(_fadeTime);

    if (Fader* fader = Fader::Instance.get()) fader->FadeIn(_fadeTime, 0, nullptr);
    pc = PlayerController::Instance.get();
    if (pc) {
        if (pc->_playerActor) pc->_playerActor->TriggerRevive();
        // Control returns as the fade in starts, not when it ends.
        pc->_allowControl = true;
    }
    // Lets the next stage's trigger fire; this one stays shut through _activated.
    if ((stages = StageManager::Instance.get())) stages->_stageComplete = false;
    if (BlackSmith* smith = BlackSmith::Instance.get()) smith->ShowDialog(_blackSmithDialog);
    Play(_blackSmithDialogSfx, _blackSmithDialogVolume);
}

}  // namespace hk
