#pragma once
// Starts the whole game headless from the real level data (HK_ASSET_ROOT) with in-memory
// settings, for scenario tests and benchmarks.

#include "game/game_types.h"
#include "platform/app/app_session.h"
#include "platform/data/scene_list.h"

#include <string>

namespace hk::test {

/// The session started, no scene loaded yet.
inline bool StartHeadlessSession(AppSession& session, std::string& error) {
    AppOptions options;
    options.headless = true;
    options.inMemorySettings = true;
    options.assetsDir = HK_ASSET_ROOT;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    return session.Start(options, hooks, error);
}

inline bool StartHeadlessGame(AppSession& session, std::string& error, int firstScene = 0) {
    return StartHeadlessSession(session, error) && session.LoadFirstScene(error, firstScene);
}

/// As above, starting with the scene of that name (a path or bare name of the scene list).
inline bool StartHeadlessGame(AppSession& session, std::string& error, const std::string& firstScene) {
    if (!StartHeadlessSession(session, error)) return false;
    SceneList list;
    if (!list.Load(session.assets(), "scenes/scenes.json", error)) return false;
    const int index = list.IndexOf(firstScene);
    if (index < 0) {
        error = "no scene named " + firstScene + " in the scene list";
        return false;
    }
    return session.LoadFirstScene(error, index);
}

}  // namespace hk::test
