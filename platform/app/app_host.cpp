#include "platform/app/app_host.h"

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"

#include <SDL.h>

namespace hk {

namespace {
constexpr uint64_t kHeadlessSeed = 1;

// A bare window until the renderer arrives: it shows the loop is alive and can be closed.
class Window {
public:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error("cannot start video: {}", SDL_GetError());
            return false;
        }
        _window = SDL_CreateWindow("Hinge Knight", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE);
        if (!_window) {
            Log::Error("cannot open a window: {}", SDL_GetError());
            return false;
        }
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        return _renderer != nullptr;
    }
    ~Window() {
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    /// False once the player closes the window.
    bool Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return false;
        return true;
    }
    void Present() {
        SDL_SetRenderDrawColor(_renderer, 24, 28, 40, 255);
        SDL_RenderClear(_renderer);
        SDL_RenderPresent(_renderer);
    }

private:
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
};
}  // namespace

int RunApp(const AppOptions& options, const std::function<void(Engine&)>& setUp) {
    if (options.editor) Application::SetEditor(true);

    EngineConfig config;
    if (options.headless) config.fixedFrameTime = 1.0 / 60.0;
    if (options.seed) config.seed = *options.seed;
    else if (options.headless) config.seed = kHeadlessSeed;
    config.settingsFile = SettingsStore::DefaultPath(options.settingsDir);

    Engine engine(config);
    if (setUp) setUp(engine);

    std::unique_ptr<Window> window;
    if (!options.headless) {
        window = std::make_unique<Window>();
        if (!window->Open()) return 1;
    }
    for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (window && !window->Pump()) break;
        engine.RunFrame();
        if (window) window->Present();
        if (engine.quitRequested()) break;
    }
    return 0;
}

}  // namespace hk
