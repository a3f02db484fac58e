#pragma once
// Starts the engine and its services for the executable and runs frames until asked to stop.

#include "platform/app/app_options.h"

#include <filesystem>
#include <functional>

namespace hk {

class Engine;
class TypeRegistry;

/// What the game adds to the engine.
struct GameHooks {
    /// Registers the game's component types, records and enums for level data.
    std::function<void(TypeRegistry&)> registerTypes;
    /// Runs once the services exist and the first scene is loaded.
    std::function<void(Engine&)> setUp;
};

/// The asset folder: `override`, else $HINGEKNIGHT_ASSETS, else the nearest "assets" folder
/// beside or above the executable, else ./assets.
std::filesystem::path FindAssetRoot(const std::string& override);

/// Builds the engine from `options`, then runs the frame loop (windowed or headless).
/// Returns the process exit code: 1 when level data, a replay or the window fail.
int RunApp(const AppOptions& options, const GameHooks& hooks = {});

}  // namespace hk
