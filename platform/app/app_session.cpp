/*
 * Brings the engine up, runs its frames and turns the outcome into an exit code. RunApp first
 * checks the asset folder and the display, then AppSession::Start builds the asset library, the
 * engine and the services in a fixed order, and LoadFirstScene opens the game. The loop ends on a
 * signal, a quit request, the frame limit, a frame hook returning false or the end of a replay.
 * With --check the same Start is used, but no frame runs. Start and scene loading report failure
 * through an error string, which the caller logs before returning 1.
 */
#include "platform/app/app_session.h"

#include "platform/app/engine_types.h"
#include "platform/app/physics_debug_draw.h"
#include "platform/physics/physics_settings.h"
#include "platform/audio/audio_service.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/level_check.h"
#include "platform/data/level_check_stamp.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"
#include "platform/input/input_service.h"
#include "platform/input/replay_file.h"
#include "platform/physics/physics_world.h"
#include "platform/publisher/local_compliance_service.h"
#include "platform/publisher/local_publisher_service.h"
#include "platform/render/render_service.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/file_commit.h"
#include "platform/settings/settings_store.h"
#include "platform/storefront/local_achievement_store.h"
#include "platform/ui/ui_event_system.h"
#include "platform/window/fullscreen_keys.h"

#include <SDL.h>
#include <malloc.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <system_error>

namespace hk {

namespace fs = std::filesystem;

namespace {
constexpr uint64_t kHeadlessSeed = 1;
constexpr const char* kSceneList = "scenes/scenes.json";
constexpr const char* kPhysicsSettings = "physics/settings.json";
constexpr const char* kRenderDriverSetting = "RenderDriver";  // an SDL render driver name; empty chooses

// Either folder is enough. With an error_code, is_directory answers false for a path it cannot
// read instead of throwing.
bool LooksLikeAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "sprites", ec) || fs::is_directory(dir / "scenes", ec);
}

// The type a signal handler may write. 0 means that none has arrived, as signal numbers start at
// 1.
volatile std::sig_atomic_t g_stopSignal = 0;

// Only stores the number: logging, allocating or shutting down is not allowed inside a handler, so
// the frame loop does the rest.
extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

// SIGTERM, SIGINT and SIGHUP (the terminal went away) end the frame loop like a quit, so the
// run shuts down in order and flushes the settings, headless too (there, no quit event is ever
// read). A second signal ends the process at once.
class StopSignals {
public:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    StopSignals() {
        // Cleared before the handlers go in, so a signal that ended an earlier run in this process
        // does not stop this one.
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // The default action returns as soon as the handler is entered, so the same signal sent
        // again ends a process that hangs in shutdown.
        action.sa_flags = SA_RESETHAND;
        // Keeps the previous action of each signal for the destructor to put back; a copy of this
        // object would put them back twice, hence no copying.
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &_old[i]);
    }
    ~StopSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &_old[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int received() const { return g_stopSignal; }

    static const char* Name(int signal) {
        switch (signal) {
            case SIGTERM: return "SIGTERM";
            case SIGINT: return "SIGINT";
            case SIGHUP: return "SIGHUP";
            default: return "a signal";
        }
    }

private:
    struct sigaction _old[std::size(kSignals)] {};
};

// Every output the command line asked for was written; else says which was not.
bool OutputsWritten(AppSession& session, int64_t lastFrame) {
    // Goes through every check instead of returning at the first failure, so that each lost output
    // gets its own message.
    bool ok = true;
    // What is still pending was asked for a frame the run never reached, such as frame 100 with
    // --frames 50.
    for (const auto& [frame, path] : session.render().screenshots().pending()) {
        Log::Error("screenshot {} of frame {} was not taken: the run ended after frame {}", path, frame, lastFrame);
        ok = false;
    }
    if (const int failed = session.render().screenshots().failed(); failed > 0) {
        Log::Error("{} screenshot{} could not be written", failed, failed == 1 ? "" : "s");
        ok = false;
    }
    // Called even when `ok` is already false, because it also ends the recording.
    if (!session.input().StopRecording()) ok = false;
    return ok;
}

void RegisterAll(TypeRegistry& registry, const GameHooks& hooks) {
    static bool registered = false;  // the registry is global; tests may start several sessions
    if (!registered) {
        RegisterEngineTypes(registry);
        registered = true;
    }
    // Unlike the engine's types, the game's hook runs for every session, so it can be called more
    // than once on the same registry.
    if (hooks.registerTypes) hooks.registerTypes(registry);
}
}  // namespace

fs::path FindAssetRoot(const std::string& override) {
    // An explicit choice is returned unchecked, here and for the environment variable. A wrong
    // folder is then reported by AssetRootProblem instead of being quietly replaced by one found
    // elsewhere.
    if (!override.empty()) return fs::path(override);
    if (const char* env = std::getenv("HINGEKNIGHT_ASSETS"); env && *env) return fs::path(env);
    if (char* base = SDL_GetBasePath()) {
        fs::path dir(base);
        // SDL hands the string over to the caller; `dir` already holds a copy.
        SDL_free(base);
#ifdef HK_INSTALLED_ASSETS
        if (const fs::path installed = (dir / HK_INSTALLED_ASSETS).lexically_normal(); LooksLikeAssets(installed))
            return installed;
#endif
        // SDL's base path ends in a separator, so the first step up only strips that:
        // "/opt/game/bin/" becomes "/opt/game/bin", then "/opt/game". Six rounds therefore reach
        // four folders above the executable.
        for (int up = 0; up < 6 && !dir.empty(); ++up) {
            if (LooksLikeAssets(dir / "assets")) return dir / "assets";
            // The root is its own parent, so going on would test the same folder again.
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
#ifdef HK_SOURCE_ASSETS
    if (LooksLikeAssets(HK_SOURCE_ASSETS)) return fs::path(HK_SOURCE_ASSETS);
#endif
    // Relative to the working directory and returned without a look, so the caller has to check
    // it.
    return fs::path("assets");
}

// The installed manual is preferred to the one in the build folder; each lookup is compiled in
// only when its macro is defined. An empty path means that neither is a regular file.
fs::path FindManual() {
    std::error_code ec;
#ifdef HK_INSTALLED_MANUAL
    if (char* base = SDL_GetBasePath()) {
        const fs::path installed = (fs::path(base) / HK_INSTALLED_MANUAL).lexically_normal();
        SDL_free(base);
        if (fs::is_regular_file(installed, ec)) return installed;
    }
#endif
#ifdef HK_BUILD_MANUAL
    if (fs::is_regular_file(HK_BUILD_MANUAL, ec)) return fs::path(HK_BUILD_MANUAL);
#endif
    return {};
}

std::string AssetRootProblem(const fs::path& root) {
    std::error_code ec;
    // Stricter than LooksLikeAssets: a folder with only "sprites" can be found by the search but
    // is refused here. An empty result means no problem.
    if (fs::is_regular_file(root / kSceneList, ec)) return {};
    // The absolute path shows where a relative folder such as "assets" really pointed; if it
    // cannot be worked out, the message falls back to the path as given.
    const fs::path shown = fs::absolute(root, ec).lexically_normal();
    return "no game assets in " + (ec ? root : shown).string() + " (it has no " + kSceneList +
           "); name the asset folder with --assets DIR or HINGEKNIGHT_ASSETS=DIR";
}

std::string NoDisplayReason() {
    // A trial start of SDL's video, undone below, so that a missing display gives a clear message
    // before any level data is read.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("cannot open a window: ") + SDL_GetError() + "; run with --headless to play without one";
    // Copied into a string before the subsystem quits, since SDL owns the name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // These drivers start without any display, so success alone proves nothing. They pass only
    // when asked for by name: SDL_VIDEODRIVER=dummy goes ahead, while "offscreen" picked by SDL
    // itself is reported.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset or unusable); run with "
               "--headless to play without one";
    return {};
}

AppSession::AppSession() = default;

AppSession::~AppSession() {
    _engine.reset();  // objects and services go before the assets they use
    _assets.reset();
}

// The order matters: types are registered before level data is read, the library exists before the
// engine, and the services follow. On false `error` is set and the session may be half built; bad
// level data, for one, returns before there is an engine, so the caller must not use engine()
// then.
bool AppSession::Start(const AppOptions& options, const GameHooks& hooks, std::string& error) {
    if (options.editor) Application::SetEditor(true);
    if (options.touchControls)
        Application::SetTouchControls(*options.touchControls ? Application::TouchControls::On
                                                             : Application::TouchControls::Off);
    TypeRegistry& registry = TypeRegistry::Global();
    RegisterAll(registry, hooks);

    _assetRoot = FindAssetRoot(options.assetsDir);
    std::error_code ec;
    // A folder without a scene list is no error here: the check is skipped, and LoadFirstScene
    // succeeds without loading. RunApp and CheckAll refuse such a folder beforehand.
    if (fs::exists(_assetRoot / kSceneList, ec)) {
        const LevelCheckStamp checked(LevelCheckStamp::DefaultDir(), _assetRoot, registry);
        // The stamp saves repeating the check on a later start. It is recorded only after a pass,
        // so bad data is checked again, and refused again, each time.
        if (!checked.Fresh()) {
            if (!CheckLevelData(_assetRoot, error, registry, kSceneList)) return false;
            checked.Record();
        }
    }
    _assets = std::make_unique<AssetLibrary>(_assetRoot, registry);

    EngineConfig config;
    if (options.headless) config.fixedFrameTime = 1.0 / 60.0;
    // An explicit seed wins. Without one, a headless run gets a fixed seed so that it can be
    // repeated, and a windowed run keeps the config's default.
    if (options.seed) config.seed = *options.seed;
    else if (options.headless) config.seed = kHeadlessSeed;
    // With in-memory settings the file path stays unset, which the achievement store below tests
    // for before it derives its own path.
    if (!options.inMemorySettings) {
        config.settingsFile = SettingsStore::DefaultPath(options.settingsDir);
        // A save a crash interrupted is finished before anything reads what it saves.
        std::string note;
        if (RecoverCommit(config.settingsFile.parent_path() / FileCommit::kJournalName, note) != CommitRecovery::None)
            Log::Warning("{}", note);
    }
    _engine = std::make_unique<Engine>(config);
    Engine& engine = *_engine;

    // Input first, so every later service and behaviour sees this frame's state; the overlay
    // hands its lines over and the fullscreen keys switch the window before the renderer draws.
    _input = engine.AddService(std::make_unique<InputService>(engine));
    // The engine takes ownership of each service; members such as `_physics` only refer to it and
    // are good until `_engine` is reset.
    _physics = engine.AddService(std::make_unique<PhysicsWorld>());
    RenderOptions renderOptions;
    renderOptions.headless = options.headless;
    renderOptions.debugDraw = options.debugDraw;
    renderOptions.drawOnlyScreenshots = options.headless;  // nobody sees the other frames
    renderOptions.rasterCacheDir = RasterCache::DefaultDir();
    renderOptions.fitToDesktop = true;
    renderOptions.windowStore = &engine.settings();
    renderOptions.renderDriver = engine.settings().GetString(kRenderDriverSetting);
    // Held back from AddService so that it can be checked first, and so that the debug drawing and
    // the fullscreen keys, which are added ahead of it, can be given references. Moving the
    // unique_ptr later leaves the object where it is, so those references stay good.
    auto render = std::make_unique<RenderService>(renderOptions);
    if (!render->ok()) {
        error = "cannot start rendering";
        return false;
    }
    engine.AddService(std::make_unique<PhysicsDebugDraw>(*_physics, *render));
    engine.AddService(std::make_unique<FullscreenKeys>(render->display()));
    _render = engine.AddService(std::move(render));
    engine.AddService(std::make_unique<UiEventSystem>());
    AudioConfig audioConfig;
    audioConfig.dummyDriver = options.headless;
    // Closing, SDL lets the device drain two buffers: small ones end a headless run 40 ms sooner.
    if (options.headless) audioConfig.chunkSize = 256;
    audioConfig.silentClips = options.silentMusic;
    // Lock step means 1/60 s of sound per frame. It needs a headless run because only there has
    // fixedFrameTime been set above.
    if (options.headless && options.audioLockStep) audioConfig.lockStepSeconds = config.fixedFrameTime;
    engine.AddService(std::make_unique<AudioService>(audioConfig));
    _scenes = engine.AddService(std::make_unique<SceneManager>(engine, *_assets));
    engine.AddService(std::make_unique<LocalAchievementStore>(
        config.settingsFile.empty() ? fs::path() : LocalAchievementStore::PathBeside(config.settingsFile)));
    // Without one, the publisher's services are the null ones: no shell at all.
    if (options.publisher == "local") {
        engine.AddService(std::make_unique<LocalPublisherService>());
        engine.AddService(std::make_unique<LocalComplianceService>());
    }
    InstallAssetResolvers(*_assets, engine);

    // The file is optional; without it the physics settings are left as they are.
    if (fs::exists(_assetRoot / kPhysicsSettings, ec)) {
        const AssetRef<PhysicsSettings> settings = _assets->Load<PhysicsSettings>(kPhysicsSettings, error);
        // Loading and applying both report through `error`, which then gets the file's name in
        // front.
        if (!settings || !settings->Apply(_physics, error)) {
            error = _assets->DisplayName(kPhysicsSettings) + ": " + error;
            return false;
        }
    }
    // Requested before any frame has run, so that even frame 1 can be saved.
    for (const auto& [frame, path] : options.screenshots) _render->screenshots().Request(frame, path);
    if (!options.replayFile.empty()) {
        auto replay = ReplayFile::Load(options.replayFile, error);
        if (!replay) return false;
        _input->PlayReplay(std::move(*replay));
    }
    // The last step that can fail, so no recording is begun by a session that then gives up. It
    // may be combined with a replay.
    if (!options.recordFile.empty() && !_input->StartRecording(options.recordFile, error)) return false;
    return true;
}

bool AppSession::LoadFirstScene(std::string& error, int buildIndex) {
    std::error_code ec;
    if (!fs::exists(_assetRoot / kSceneList, ec)) return true;
    // The list has to be loaded before a scene can be picked from it; if that fails, the second
    // call is skipped and the first one's error stands.
    return _scenes->LoadSceneList(kSceneList, error) && _scenes->LoadFirstScene(buildIndex, error);
}

// An ordered_json writes keys in the order they were added, so the game's own entries land between
// "gameTime" and "physicsHash".
nlohmann::ordered_json RunReport(Engine& engine, const GameHooks& hooks) {
    nlohmann::ordered_json report;
    report["frames"] = engine.clock().frameCount;
    report["gameTime"] = engine.clock().time;
    if (hooks.report) hooks.report(engine, report);
    const PhysicsWorld* physics = engine.GetService<PhysicsWorld>();
    // Written as text, since many JSON readers hold numbers as doubles and lose digits above 2^53.
    // It is padded to 16 hex digits: 255 gives "00000000000000ff". Without a physics world it is
    // empty.
    report["physicsHash"] = physics ? fmt::format("{:016x}", physics->StateHash()) : "";
    return report;
}

namespace {

// --check: everything the game would load, loaded the way the game loads it (images and sounds
// decoded, sprite sheets read, the physics settings applied), so that data it passes starts.
int CheckAll(const AppOptions& options, const GameHooks& hooks) {
    const fs::path root = FindAssetRoot(options.assetsDir);
    if (const std::string problem = AssetRootProblem(root); !problem.empty()) {
        Log::Error("{}", problem);
        return 1;
    }
    // Starts from defaults instead of a copy, so that --record, --replay or --screenshot have no
    // effect on a check and the player's settings file is not touched.
    AppOptions quiet;
    quiet.headless = true;
    quiet.inMemorySettings = true;
    quiet.assetsDir = options.assetsDir;
    quiet.editor = options.editor;
    AppSession session;
    std::string error;
    // Start may skip its own check when the stamp is fresh, so the full one is run here
    // regardless, with the resolvers installed on the library it uses.
    const bool ok = session.Start(quiet, hooks, error) &&
                    CheckLevelData(session.assetRoot(), error, TypeRegistry::Global(), kSceneList,
                                   [&](AssetLibrary& assets) { InstallAssetResolvers(assets, session.engine()); });
    if (!ok) {
        Log::Error("{}", error);
        return 1;
    }
    Log::Info("level data in {} is valid", session.assetRoot().string());
    return 0;
}

}  // namespace

int RunApp(const AppOptions& options, const GameHooks& hooks) {
    if (options.check) return CheckAll(options, hooks);

    if (const std::string problem = AssetRootProblem(FindAssetRoot(options.assetsDir)); !problem.empty()) {
        Log::Error("{}", problem);
        return 1;
    }
    if (!options.headless)
        if (const std::string reason = NoDisplayReason(); !reason.empty()) {
            Log::Error("{}", reason);
            return 1;
        }
    // Pictures (pre-scaled copies, textures) come and go by the megabyte. Above this size they
    // are mapped apart and handed back when freed; left to itself, the allocator raises the
    // size after the first such free and keeps every later one in a heap it never shrinks.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    AppSession session;
    std::string error;
    AppOptions run = options;
    // Nobody hears it (unless the mixer's output is captured): neither decode nor hold the music.
    run.silentMusic = options.headless && !options.audioLockStep;
    if (!session.Start(run, hooks, error) || !session.LoadFirstScene(error)) {
        Log::Error("{}", error);
        return 1;
    }
    malloc_trim(0);  // what reading the level data left free goes back to the system
    Engine& engine = session.engine();
    // Made after loading, so until here a signal has its previous effect. Declared after the
    // session, it is also destroyed first, and the old actions are back before the engine is torn
    // down.
    const StopSignals signals;
    if (hooks.setUp) hooks.setUp(engine);

    // An explicit --frames takes over from the replay's length: with --frames 600 a replay that
    // ends at frame 400 runs on to 600.
    const bool stopAfterReplay = !options.replayFile.empty() && !options.frames;
    for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (signals.received()) break;
        // The hook replaces the engine's own frame call, so it has to run the frame itself. It
        // also decides when a replay is over, since the test at the end of the loop is skipped for
        // it.
        if (hooks.runFrame) {
            if (!hooks.runFrame(engine)) break;
        } else {
            engine.RunFrame();
        }
        if (engine.quitRequested()) break;
        if (stopAfterReplay && !hooks.runFrame && !session.input().isReplaying()) break;
    }
    // Read again after the loop, so a signal during the last frame counts too. The code is the
    // shell's convention, 128 plus the number: SIGTERM, 15, gives 143. This path closes the
    // recording but writes no run report.
    if (const int signal = signals.received()) {
        Log::Info("stopped by {}", StopSignals::Name(signal));
        session.input().StopRecording();
        return 128 + signal;
    }
    // Kept for the end instead of returned at once, so a failed screenshot does not cost the run
    // its report.
    const bool written = OutputsWritten(session, engine.clock().frameCount);
    if (!options.reportFile.empty()) {
        std::string why;
        if (!WriteOutputFile(options.reportFile, RunReport(engine, hooks).dump(2) + "\n", why)) {
            Log::Error("the run report was not written: {}", why);
            return 1;
        }
    }
    return written ? 0 : 1;
}

}  // namespace hk
