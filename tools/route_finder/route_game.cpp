/*
 * Runs the game in a headless session and moves it one frame at a time under keys injected from a
 * held set. Start has to succeed first: it boots the session, reads the level map and, for a
 * crossing, puts the knight at its start. After that a caller alternates Hold, Step and Observe,
 * and hands the observed state to Reached, which compares it with the current goal.
 */
#include "tools/route_finder/route_game.h"

#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/stage_manager.h"
#include "game/game_types.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/physics/rigid_body.h"
#include "tools/plans/crossing_start.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

namespace hk {

void CloseSoundOutput() {
    // SDL reports an id that is not open as stopped, so the ids can be probed without a list of
    // open devices. Zero is never a device.
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) SDL_CloseAudioDevice(id);
}

std::string RouteStart::Name() const {
    return fromTitle ? "full_run" : "stage" + std::to_string(stage) + "_form" + std::to_string(form);
}

std::string RouteStart::Title() const {
    return fromTitle ? "full run" : "stage " + std::to_string(stage) + " form " + std::to_string(form);
}

KeyCode PlayKeyCode(PlayKey key) {
    switch (key) {
        case kWalkRight: return KeyCode::D;
        case kWalkLeft: return KeyCode::A;
        case kSwordRight: return KeyCode::RightArrow;
        // Stands for kSwordLeft, but a combined set would land here too, so pass a single bit.
        default: return KeyCode::LeftArrow;
    }
}

bool RouteGame::Start(const RouteStart& start, const std::string& assetsDir, std::string& error) {
    _start = start;
    _goal = start.fromTitle ? RouteGoal::RunEnd : RouteGoal::Place;
    // Takes the form, not the stage number, and is in place before the first scene loads. The
    // stage goes to StartCrossing below.
    StageManager::s_resetStage = start.fromTitle ? 0 : start.form;
    AppOptions options;
    options.headless = true;
    options.inMemorySettings = true;
    options.assetsDir = assetsDir;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    if (!_session.Start(options, hooks, error) || !_session.LoadFirstScene(error)) return false;
    // Follows the boot, so that a device opened during it is closed as well.
    CloseSoundOutput();
    std::optional<LevelMap> level = LevelMap::Read(_session.assetRoot() / "maps/level.tmj", error);
    if (!level) return false;
    _level = std::move(*level);
    if (start.fromTitle) return true;
    return StartCrossing(_session, _level, start.stage, start.form, error);
}

// Whatever has no object to read from keeps KnightState's default: with no player controller the
// knight reads as alive at x 0.
KnightState RouteGame::Observe() {
    KnightState s;
    PlayerController* controller = PlayerController::Instance.get();
    if (controller && controller->_playerActor) {
        PlayerActor& knight = *controller->_playerActor;
        const Vec3 at = knight.transform().position();
        const Vec2 v = knight._rigidBody ? knight._rigidBody->velocity() : Vec2{0, 0};
        s.x = at.x, s.y = at.y, s.vx = v.x, s.vy = v.y;
        s.grounded = knight._isGrounded();
        s.alive = knight._isAlive();
        s.control = controller->_allowControl && s.alive;
    }
    if (controller && controller->_sword) {
        const Sword& sword = *controller->_sword;
        if (const RigidBody* blade = sword.gameObject().GetComponent<RigidBody>()) {
            s.bladeAngle = blade->rotation();
            s.bladeSpin = blade->angularVelocity();
        }
        const Vec3 tip = sword._end->transform().position();
        s.tipX = tip.x, s.tipY = tip.y;
    }
    if (const StageManager* stages = StageManager::Instance.get()) {
        s.stageComplete = stages->_stageComplete;
        s.activeStage = stages->_activeStage;
        // Narrows the control worked out from the controller above, so this block has to come
        // after that one.
        s.control = s.control && !s.stageComplete;
    }
    if (const Main* main = Main::Instance.get())
        s.runEnded = main->_state == Main::GameState::Ending || main->_state == Main::GameState::Complete;
    return s;
}

double RouteGame::RunTime() {
    nlohmann::ordered_json report;
    AddRunReport(_session.engine(), report);
    // A missing key reads as null here, which is no number, and so gives 0.
    return report["runTime"].is_number() ? report["runTime"].get<double>() : 0.0;
}

float RouteGame::GoalX() const {
    // Too far for the knight to reach. Otherwise the stage is used as an index unchecked, so it
    // must be one the level has.
    if (_start.fromTitle || _level.stages.empty()) return 1e9f;
    return _level.stages[static_cast<size_t>(_start.stage)].x1;
}

bool RouteGame::Reached(const KnightState& s) const {
    switch (_goal) {
        case RouteGoal::Place: return s.x >= GoalX();
        case RouteGoal::StageEnd: return s.stageComplete;
        default: return s.runEnded;
    }
}

void RouteGame::Step() { _session.engine().RunFrame(); }

// Injects only the differences from the last call: going from 1 to 5 sends a single key down, for
// the right arrow.
void RouteGame::Hold(uint8_t keys) {
    for (PlayKey k : {kWalkRight, kWalkLeft, kSwordRight, kSwordLeft}) {
        const bool now = keys & k, was = _held & k;
        if (now == was) continue;
        const KeyCode code = PlayKeyCode(k);
        _session.input().Inject(now ? InputEvent::KeyDown(code) : InputEvent::KeyUp(code));
    }
    // Has to match what was injected, or the next call would skip a key that needs changing.
    _held = keys;
}

}  // namespace hk
