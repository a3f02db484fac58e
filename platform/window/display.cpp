#include "platform/window/display.h"

#include "platform/log/log.h"
#include "platform/settings/settings_store.h"
#include "platform/window/window_events.h"
#include "platform/window/window_setup.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace hk {

Display::Display(const DisplayOptions& options) : _options(options) {
    _options.width = std::max(1, _options.width);
    _options.height = std::max(1, _options.height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (_options.headless) {
        _target = SDL_CreateRGBSurfaceWithFormat(0, _options.width, _options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (_target) _renderer = SDL_CreateSoftwareRenderer(_target);
        _software = true;
    } else {
        OpenWindow();
        if (_renderer) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(_renderer, &info);
            _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            // SDL's software renderer reports vsync on a window but never waits for the display.
            _vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !_software;
        }
    }
    if (!_renderer) Log::Error("Render: no renderer: {}", SDL_GetError());
    if (_window && _software) {
        if (SDL_Surface* surface = SDL_GetWindowSurface(_window)) {
            const Uint32 f = surface->format->format;
            if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) _opaqueFormat = f;
        }
    }
    if (_window) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(_window);
        const double hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        _pacer = FramePacer(hz, _vsyncActive);
    }
    if (_renderer) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

Display::~Display() {
    _events.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_target) SDL_FreeSurface(_target);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Display::OpenWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    _videoStarted = true;
    WindowRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width, _options.height};
    if (_options.fitToDesktop) {
        std::optional<WindowRect> stored;
        if (_options.windowStore) stored = LoadWindowRect(*_options.windowStore);
        place = ChooseWindowRect(ConnectedDisplays(), stored, place);
        _options.width = place.w;
        _options.height = place.h;
    }
    _window = SDL_CreateWindow(_options.title.c_str(), place.x, place.y, place.w, place.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) return;
    if (_options.fitToDesktop) {
        _openedAt = place;
        _settleFrames = 60;
    }
    // Kept with the window's place: starts since OpenGL was last found to draw on the
    // processor, -1 when it was not (or never looked at).
    constexpr const char* kGlProbe = "OpenGlOnProcessorStarts";
    GlProbeMemo memo;
    if (SettingsStore* store = _options.windowStore) {
        const int starts = store->GetInt(kGlProbe, -1);
        memo.drawsOnProcessor = starts >= 0;
        memo.startsSinceProbe = std::max(starts, 0);
    }
    _renderer = CreateWindowRenderer(_window, _options.vsync, _options.renderDriver,
                                     _options.windowStore ? &memo : nullptr);
    if (SettingsStore* store = _options.windowStore)
        store->SetInt(kGlProbe, memo.drawsOnProcessor ? memo.startsSinceProbe : -1);
    _events = std::make_unique<WindowEvents>(_window);
}

SDL_Surface* Display::softwareTarget() const {
    return _target ? _target : (_window ? SDL_GetWindowSurface(_window) : nullptr);
}

Vec2 Display::outputSize() const {
    int w = _options.width, h = _options.height;
    if (_renderer) SDL_GetRendererOutputSize(_renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Display::WindowToOutput(Vec2 window) const {
    if (!_window) return window;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const Vec2 out = outputSize();
    return {window.x * out.x / static_cast<float>(std::max(ww, 1)), window.y * out.y / static_cast<float>(std::max(wh, 1))};
}

Vec2 Display::OutputToWindow(Vec2 output) const {
    if (!_window) return output;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const Vec2 out = outputSize();
    return {output.x * static_cast<float>(ww) / std::max(out.x, 1.0f), output.y * static_cast<float>(wh) / std::max(out.y, 1.0f)};
}

void Display::SetFullscreen(bool fullscreen) {
    if (!_window || fullscreen == _fullscreen) return;
    if (fullscreen) StoreWindowedPlace();
    if (X11WithoutWindowManager(_window)) {
        // Nobody would grant a fullscreen request (SDL waits 100 ms for an answer): cover the
        // display with the window ourselves.
        if (fullscreen) {
            SDL_Rect b{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &b) == 0) {
                SDL_SetWindowPosition(_window, b.x, b.y);
                SDL_SetWindowSize(_window, b.w, b.h);
                SDL_RaiseWindow(_window);
            }
        }
        _fullscreen = fullscreen;
        if (!fullscreen) RestoreWindowedPlace();
    } else if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        _fullscreen = fullscreen;
    }
    // The output changed size: the next frame's letterbox is worked out from the renderer anew.
    SDL_RenderSetViewport(_renderer, nullptr);
    _redraw = true;
    _pacer.Reset();  // presenting fullscreen may wait for vsync where a window did not
}

void Display::StoreWindowedPlace() {
    if (!_window || _fullscreen) return;
    if (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowRect r;
    SDL_GetWindowPosition(_window, &r.x, &r.y);
    SDL_GetWindowSize(_window, &r.w, &r.h);
    if (r.w < 1 || r.h < 1) return;
    _windowedPlace = r;
    if (_options.windowStore) SaveWindowRect(*_options.windowStore, r);
}

// Also tells SDL the size again: without a window manager it keeps the fullscreen size as the
// window's after leaving, and the picture would be drawn for the wrong size.
void Display::RestoreWindowedPlace() {
    if (!_window || !_windowedPlace) return;
    SDL_SetWindowSize(_window, _windowedPlace->w, _windowedPlace->h);
    SDL_SetWindowPosition(_window, _windowedPlace->x, _windowedPlace->y);
}

// A window manager may put its frame, not the window, where a new window was asked to open; the
// stored place would then creep down by a title bar each run. Once the frame's size is known,
// move the window once to where it was asked to be (SDL then allows for the frame).
void Display::SettlePlace() {
    if (_settleFrames <= 0 || _fullscreen) return;
    --_settleFrames;
    int top = 0, left = 0, x = 0, y = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, nullptr, nullptr) != 0 || (top <= 0 && left <= 0)) return;
    SDL_GetWindowPosition(_window, &x, &y);
    if (x != _openedAt.x || y != _openedAt.y) SDL_SetWindowPosition(_window, _openedAt.x, _openedAt.y);
    _settleFrames = 0;
}

bool Display::BeginFrame() {
    if (!_events) return true;
    SettlePlace();
    if (_events->TakePlacementChanged()) {
        SDL_RenderSetViewport(_renderer, nullptr);
        StoreWindowedPlace();
        _redraw = true;
    }
    return !_events->hidden();
}

bool Display::TakeRedraw() {
    const bool events = _events && _events->TakeRedraw();
    const bool redraw = _redraw || events;
    _redraw = false;
    return redraw;
}

void Display::SleepOutFrame() {
    if (_options.headless) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed = _lastFrameEnd ? static_cast<double>(now - _lastFrameEnd) / static_cast<double>(freq) : 0;
    const double period = 1.0 / _pacer.targetRate();
    if (elapsed < period) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000.0));
    _lastFrameEnd = SDL_GetPerformanceCounter();
}

bool Display::SetVSync(bool on) {
    if (!_renderer || _options.headless) return false;
    if (SDL_RenderSetVSync(_renderer, on ? 1 : 0) != 0) return false;
    // As at opening: the software renderer never waits for the display; the pacer measures anew.
    _vsyncActive = on && !_software;
    _pacer = FramePacer(_pacer.targetRate(), _vsyncActive);
    return true;
}

void Display::Pace() {
    if (_options.headless) return;
    const double now =
        static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    const bool probing = _pacer.probing();
    const double sleep = _pacer.FramePresented(now);
    if (probing && _pacer.pacing())
        Log::Info("Render: vsync is not in effect ({:.0f} frames a second measured); pacing to {:.0f} Hz",
                  _pacer.measuredRate(), _pacer.targetRate());
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void Display::Present(const std::vector<SDL_Rect>* changed) {
    if (!_renderer) return;
    if (_window) {
        // SDL's software renderer presents by sending its window surface whole.
        if (changed && _software) {
            SDL_RenderFlush(_renderer);
            if (!changed->empty()) SDL_UpdateWindowSurfaceRects(_window, changed->data(), static_cast<int>(changed->size()));
        } else {
            SDL_RenderPresent(_renderer);
        }
        Pace();
        _lastFrameEnd = SDL_GetPerformanceCounter();
    } else {
        SDL_RenderFlush(_renderer);
    }
}

}  // namespace hk
