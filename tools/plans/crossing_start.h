#pragma once
// Where a replay of a crossing begins: a practice run begun at stage `form` (so the sword has
// grown that many times and the stages up to it are open), the title passed, and the knight
// put down at the start of stage `stage` and come to rest. Frame 1 of the crossing's replay is
// the first frame after that. The game must have been started with StageManager::s_resetStage
// set to `form`.

#include "tools/plans/level_map.h"

#include <string>

namespace hk {

class AppSession;

/// False with `error` when the stage is not in the map or the game is not as the crossing asks.
bool StartCrossing(AppSession& session, const LevelMap& level, int stage, int form, std::string& error);

}  // namespace hk
