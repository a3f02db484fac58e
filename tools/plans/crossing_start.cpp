/*
 * Brings a running game from its title to the point where a crossing's replay begins. It runs a
 * fixed number of frames, taps Space, lets the game settle, teleports the knight, then compares
 * the sword's length and the active stage with `form`. It checks the form but does not set it, so
 * a game started with another one ends in an error.
 */
#include "tools/plans/crossing_start.h"

#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"

namespace hk {

namespace {

constexpr int kTitleFrames = 72;   // the title is up after 1 s
constexpr int kSettleFrames = 30;  // the controller's first update grows the sword; a knight put down comes to rest

}  // namespace

bool StartCrossing(AppSession& session, const LevelMap& level, int stage, int form, std::string& error) {
    if (stage < 0 || static_cast<size_t>(stage) >= level.stages.size()) {
        error = "no stage " + std::to_string(stage) + " in the level map";
        return false;
    }
    // Stage 1 with form 3 passes; stage 3 with form 1 is refused before any frame is run.
    if (stage > form) {
        error = "a stage is crossed with its own form or a longer one";
        return false;
    }
    Engine& engine = session.engine();
    engine.RunFrames(kTitleFrames);
    // Press and release get a frame each, so Space is down for one frame and up again before the
    // crossing starts.
    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    engine.RunFrame();
    if (!Main::Instance || Main::Instance->_state != Main::GameState::Game) {
        error = "the title did not give way to the game";
        return false;
    }
    engine.RunFrames(kSettleFrames);
    PlayerController* controller = PlayerController::Instance.get();
    if (!controller || !controller->_sword || !StageManager::Instance) {
        error = "no knight, sword or stages after the title";
        return false;
    }
    const StageExtent& at = level.stages[static_cast<size_t>(stage)];
    // A later stage starts 1 unit inside its left edge, so x0 = 40 gives x = 41. The extra 0.05 of
    // height is why settle frames follow the teleport too.
    const Vec3 start = stage == 0 ? Vec3{level.spawnX, level.spawnY + 0.05f, 0} : Vec3{at.x0 + 1, 0.05f, 0};
    controller->TeleportPlayer(start);
    engine.RunFrames(kSettleFrames);
    if (controller->_sword->length() != form || StageManager::Instance->_activeStage != form) {
        error = "the practice run is at stage " + std::to_string(StageManager::Instance->_activeStage) + " with form " +
                std::to_string(controller->_sword->length()) + ", not " + std::to_string(form);
        return false;
    }
    return true;
}

}  // namespace hk
