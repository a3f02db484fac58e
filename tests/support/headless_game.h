#pragma once
// Starts the whole game headless from the real level data (HK_ASSET_ROOT) with in-memory
// settings, for scenario tests and benchmarks.

#include "game/game_types.h"
#include "platform/app/app_session.h"

#include <string>

namespace hk::test {

inline bool StartHeadlessGame(AppSession& session, std::string& error, int firstScene = 0) {
    AppOptions options;
    options.headless = true;
    options.inMemorySettings = true;
    options.assetsDir = HK_ASSET_ROOT;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    return session.Start(options, hooks, error) && session.LoadFirstScene(error, firstScene);
}

}  // namespace hk::test
