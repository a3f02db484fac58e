#pragma once
// The engine with every service the game runs on, built from the command-line options:
// input, physics, rendering, UI events, audio, level data and scenes. The executable and the
// tools (the level renderer) share it.

#include "platform/app/app_options.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace hk {

class AssetLibrary;
class Engine;
class InputService;
class PhysicsWorld;
class RenderService;
class SceneManager;
class TypeRegistry;

/// What the game adds to the engine.
struct GameHooks {
    /// Registers the game's component types, records and enums for level data.
    std::function<void(TypeRegistry&)> registerTypes;
    /// Runs once the services exist and the first scene is loaded.
    std::function<void(Engine&)> setUp;
    /// Adds the game's fields to the run report written at exit (--report).
    std::function<void(Engine&, nlohmann::ordered_json&)> report;
    /// Runs one frame in place of the engine's own timing; false stops the game. While set, the
    /// end of a replay does not stop it.
    std::function<bool(Engine&)> runFrame;
};

/// The run report of `--report`: the engine's fields (frames, gameTime, physicsHash), then the game's.
nlohmann::ordered_json RunReport(Engine& engine, const GameHooks& hooks);

/// The asset folder: `override`, else $HINGEKNIGHT_ASSETS, else the installed one
/// (<prefix>/share/hingeknight beside <prefix>/bin), else the nearest "assets" folder beside or
/// above the executable, else (development builds) the source tree's, else ./assets.
std::filesystem::path FindAssetRoot(const std::string& override);

/// The game's manual, an HTML page: the installed one (<prefix>/share/doc/hingeknight beside
/// <prefix>/bin), else (development builds) the one the build made; empty when neither is there.
std::filesystem::path FindManual();

/// Empty when `root` holds the game's assets (its scene list); otherwise one line naming the
/// folder and how to choose another.
std::string AssetRootProblem(const std::filesystem::path& root);

/// Empty when a window can be shown; otherwise one line saying why not and what to do. SDL
/// falls back to an invisible off-screen driver without a display; that counts as none unless
/// SDL_VIDEODRIVER asked for it.
std::string NoDisplayReason();

class AppSession {
public:
    AppSession();
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    /// Registers the types, checks all level data (invalid data never starts), builds the
    /// engine and its services and applies the replay, recording and screenshot options.
    /// False with `error` naming the file and place.
    bool Start(const AppOptions& options, const GameHooks& hooks, std::string& error);
    /// Loads scene `buildIndex` (normally 0) of the scene list; without a scene list there is
    /// nothing to load.
    bool LoadFirstScene(std::string& error, int buildIndex = 0);

    const std::filesystem::path& assetRoot() const { return _assetRoot; }
    Engine& engine() { return *_engine; }
    AssetLibrary& assets() { return *_assets; }
    InputService& input() { return *_input; }
    PhysicsWorld& physics() { return *_physics; }
    RenderService& render() { return *_render; }
    SceneManager& scenes() { return *_scenes; }

private:
    std::filesystem::path _assetRoot;
    std::unique_ptr<AssetLibrary> _assets;  // outlives the engine: scenes hold its assets
    std::unique_ptr<Engine> _engine;
    InputService* _input = nullptr;
    PhysicsWorld* _physics = nullptr;
    RenderService* _render = nullptr;
    SceneManager* _scenes = nullptr;
};

/// The executable: a session, then frames until the player quits, --frames runs out or a
/// replay without --frames ends. Returns the process exit code (1 when something fails to start).
int RunApp(const AppOptions& options, const GameHooks& hooks = {});

}  // namespace hk
