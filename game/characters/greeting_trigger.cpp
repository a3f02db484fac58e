/*
 * Runs a timed greeting when the trigger is entered on a stage other than the one greeted last.
 * The entry records the stage, and the routine uses that number to pick the line and the sound.
 * Dragon, player and audio are each optional, and a missing one skips just its own part.
 */
#include "game/characters/greeting_trigger.h"

#include "game/flow/dragon.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/data/type_registry.h"

namespace hk {

void GreetingTrigger::RegisterType(TypeRegistry& r) {
    r.Component<GreetingTrigger>("GreetingTrigger")
        .Field("_greetingLines", &GreetingTrigger::_greetingLines)
        .Field("_greetingSfxVolume", &GreetingTrigger::_greetingSfxVolume)
        .Field("_greetingSfx", &GreetingTrigger::_greetingSfx);
}

void GreetingTrigger::OnTriggerEnter(Collider&) {
    const int stage = StageManager::Instance ? StageManager::Instance->_activeStage : 0;
    if (_greetingIndex == stage) return;
    // Set before the routine starts, so entering again during the wait does not start a second
    // greeting.
    _greetingIndex = stage;
    StartRoutine(DoGreeting());
}

namespace {
PlayerActor* Player() {
    PlayerController* pc = PlayerController::Instance.get();
    return pc ? pc->_playerActor.get() : nullptr;
}
}  // namespace

Routine GreetingTrigger::DoGreeting() {
    float wait = 0;
    if (Dragon* dragon = Dragon::Instance.get()) {
        dragon->MoveHeadToWakePosition();
        // A transition time of 2 seconds gives a wait of 2.5; without a dragon it stays 0.
        wait = dragon->_headTransitionTime * WAIT_FACTOR;
    }
    if (PlayerActor* player = Player()) player->_maxSpeedMultiplier = SLOW_SPEED_MULTIPLIER;
    co_await WaitForSeconds(wait);

    // Looked up afresh because the player may have changed or gone during the wait.
    if (PlayerActor* player = Player()) player->_maxSpeedMultiplier = 1;
    const auto i = static_cast<size_t>(_greetingIndex);
    if (Dragon* dragon = Dragon::Instance.get(); dragon && i < _greetingLines.size())
        dragon->ShowDialog(_greetingLines[i]);
    if (AudioManager* audio = AudioManager::Instance.get(); audio && i < _greetingSfx.size())
        audio->PlayOneShot(_greetingSfx[i], _greetingSfxVolume);
}

}  // namespace hk
