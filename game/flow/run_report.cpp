/*
 * Fills a JSON object with a snapshot of the game, reading the singletons Main, PlayerController
 * and StageManager and a few static values. Each singleton is fetched once and may be null, so the
 * fields that depend on it fall back to null, zero or false. An ordered_json keeps keys in
 * insertion order, so the order of the assignments is the order in the report.
 */
#include "game/flow/run_report.h"

#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/blade_trail.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"

#include <nlohmann/json.hpp>

namespace hk {

namespace {
// Has no default case, so compilers that check switches over enums can point out a state added
// later without a name here.
const char* StateName(Main::GameState state) {
    switch (state) {
        case Main::GameState::Loading: return "Loading";
        case Main::GameState::Title: return "Title";
        case Main::GameState::Game: return "Game";
        case Main::GameState::Ending: return "Ending";
        case Main::GameState::Complete: return "Complete";
        case Main::GameState::Restarting: return "Restarting";
    }
    // Reached only by a value outside the cases above; the report then holds an empty string.
    return "";
}
}  // namespace

void AddRunReport(Engine&, nlohmann::ordered_json& report) {
    const Main* main = Main::Instance.get();
    const PlayerController* pc = PlayerController::Instance.get();
    const StageManager* stages = StageManager::Instance.get();
    // The explicit ordered_json gives both arms of the conditional one type. With a bare
    // StateName() the nullptr arm would become a null const char*, not a JSON null.
    report["state"] = main ? nlohmann::ordered_json(StateName(main->_state)) : nullptr;
    // Both times fall back to 0, not null, so a bestTime of 0 can mean either no Main or no
    // record.
    report["runTime"] = main ? main->_playtime : 0.0f;
    report["bestTime"] = main ? main->_bestTime : 0.0f;
    report["activeStage"] = stages ? nlohmann::ordered_json(stages->_activeStage) : nullptr;
    // Static, so it is reported even without a StageManager: an s_resetStage of 2 gives true while
    // activeStage is null.
    report["practice"] = StageManager::s_isPractice();
    report["swordForm"] = pc && pc->_sword ? nlohmann::ordered_json(pc->_sword->length()) : nullptr;
    if (pc && pc->_playerActor) {
        const Vec3 at = pc->_playerActor->transform().position();
        // A braced list of two numbers becomes a JSON array, [x, y]; z is left out.
        report["knight"] = {at.x, at.y};
    } else {
        report["knight"] = nullptr;
    }
    // Only EndGame leads out of Game into these.
    report["runEnded"] = main && (main->_state == Main::GameState::Ending || main->_state == Main::GameState::Complete ||
                                  main->_state == Main::GameState::Restarting);
    // Laps, total lap time and achievements are static members, so they need no live instance.
    report["laps"] = Main::_lapCount;
    report["totalLapTime"] = Main::_totalLapTime;
    report["achievements"] = AchievementManager::s_unlockedNames;
    // Where the knight is (the level scene's place in the scene list: 1 the open level, 2 the
    // side cave), what it carries, and whether the cave's reward has been earned.
    report["scene"] = main ? nlohmann::ordered_json(main->loadedSceneIndex()) : nullptr;
    report["money"] = pc ? nlohmann::ordered_json(pc->_money) : nullptr;
    report["bladeTrail"] = BladeTrail::Unlocked();
}

}  // namespace hk
