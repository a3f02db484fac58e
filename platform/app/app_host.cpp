/*
 * Finds the asset folder, validates the level data, builds the engine with its services and runs
 * the frame loop. Setup goes in a fixed order: types are registered before the level check that
 * needs them, services are added before screenshots, replay and recording are requested from them,
 * and the first scene loads before the game's setUp hook. A failure on the way logs its message or
 * returns at once with exit code 1.
 */
#include "platform/app/app_host.h"

#include "platform/audio/audio_service.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/level_check.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"
#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "platform/render/render_service.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_event_system.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace hk {

namespace fs = std::filesystem;

namespace {
constexpr uint64_t kHeadlessSeed = 1;
constexpr const char* kSceneList = "scenes/scenes.json";

bool LooksLikeAssets(const fs::path& dir) {
    // The error_code overloads turn a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return fs::is_directory(dir / "sprites", ec) || fs::is_directory(dir / "scenes", ec);
}
}  // namespace

fs::path FindAssetRoot(const std::string& override) {
    // An explicit choice is returned unchecked, so a wrong folder shows up later rather than being
    // replaced by a guess.
    if (!override.empty()) return fs::path(override);
    if (const char* env = std::getenv("HINGEKNIGHT_ASSETS"); env && *env) return fs::path(env);
    if (char* base = SDL_GetBasePath()) {
        fs::path dir(base);
        // The path has copied the string, so SDL's buffer can be freed here.
        SDL_free(base);
        // SDL ends the base path with a separator, so the first step up only drops that. From
        // /opt/game/bin/ the folders tried are /opt/game/bin/, /opt/game/bin, /opt/game, /opt and
        // /, where the parent equals the folder and the loop ends.
        for (int up = 0; up < 6 && !dir.empty(); ++up) {
            if (LooksLikeAssets(dir / "assets")) return dir / "assets";
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
    return fs::path("assets");
}

int RunApp(const AppOptions& options, const GameHooks& hooks) {
    if (options.editor) Application::SetEditor(true);

    TypeRegistry& registry = TypeRegistry::Global();
    if (hooks.registerTypes) hooks.registerTypes(registry);

    const fs::path assetRoot = FindAssetRoot(options.assetsDir);
    std::error_code ec;
    const bool haveScenes = fs::exists(assetRoot / kSceneList, ec);
    // A check validates even when the scene list is absent; a normal run without the list skips
    // both validation and scene loading.
    if (options.check || haveScenes) {
        // Invalid level data never starts: the first bad file is named with its JSON path.
        std::string error;
        if (!CheckLevelData(assetRoot, error, registry, kSceneList)) {
            Log::Error("{}", error);
            return 1;
        }
        if (options.check) {
            Log::Info("level data in {} is valid", assetRoot.string());
            return 0;
        }
    }

    // Declared before the engine so that it is destroyed after it: the scene manager holds on to
    // these assets.
    AssetLibrary assets(assetRoot, registry);

    EngineConfig config;
    if (options.headless) config.fixedFrameTime = 1.0 / 60.0;
    // The seed is an optional, so an explicit 0 counts as given and wins over the headless
    // default.
    if (options.seed) config.seed = *options.seed;
    else if (options.headless) config.seed = kHeadlessSeed;
    config.settingsFile = SettingsStore::DefaultPath(options.settingsDir);
    Engine engine(config);

    // Input first, so every later service and behaviour sees this frame's state.
    auto* input = engine.AddService(std::make_unique<InputService>(engine));
    RenderOptions renderOptions;
    renderOptions.headless = options.headless;
    renderOptions.debugDraw = options.debugDraw;
    auto* render = engine.AddService(std::make_unique<RenderService>(renderOptions));
    if (!render->ok()) return 1;
    engine.AddService(std::make_unique<UiEventSystem>());
    AudioConfig audioConfig;
    audioConfig.dummyDriver = options.headless;
    engine.AddService(std::make_unique<AudioService>(audioConfig));
    auto* scenes = engine.AddService(std::make_unique<SceneManager>(engine, assets));

    for (const auto& [frame, path] : options.screenshots) render->RequestScreenshot(frame, path);
    if (!options.replayFile.empty()) {
        std::string error;
        auto replay = ReplayFile::Load(options.replayFile, error);
        if (!replay) {
            Log::Error("{}", error);
            return 1;
        }
        input->PlayReplay(std::move(*replay));
    }
    if (!options.recordFile.empty()) {
        std::string error;
        if (!input->StartRecording(options.recordFile, error)) {
            Log::Error("{}", error);
            return 1;
        }
    }

    if (haveScenes) {
        std::string error;
        if (!scenes->LoadSceneList(kSceneList, error) || !scenes->LoadFirstScene(0, error)) {
            Log::Error("{}", error);
            return 1;
        }
    }
    if (hooks.setUp) hooks.setUp(engine);

    // An explicit frame count takes precedence over the end of the replay.
    const bool stopAfterReplay = !options.replayFile.empty() && !options.frames;
    for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        engine.RunFrame();
        if (engine.quitRequested()) break;
        if (stopAfterReplay && !input->isReplaying()) break;
    }
    input->StopRecording();
    return 0;
}

}  // namespace hk
