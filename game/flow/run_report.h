#pragma once
// The game's fields of the run report (`--report FILE`). Their names are stable: tests and
// tools read them.
//
//   state         Main's game state ("Loading" ... "Restarting"), null without a Main
//   runTime       seconds of this run in the Game state
//   bestTime      the best time in seconds, 0 when there is no record
//   activeStage   the stage index being played, null without a stage manager
//   practice      the run began at a later stage
//   swordForm     the sword's form, 0 = the shortest; null without a sword
//   knight        the knight's position [x, y], null without one
//   runEnded      the run reached its end (the completion sequence started)
//   laps          runs completed since the laps were cleared
//   totalLapTime  seconds in play over those runs, the current one included
//   achievements  names unlocked while the program ran, in order

#include <nlohmann/json_fwd.hpp>

namespace hk {

class Engine;

void AddRunReport(Engine& engine, nlohmann::ordered_json& report);

}  // namespace hk
