/*
 * Reads and changes the window settings of whichever engine is current. The display is looked up
 * afresh on each call, so nothing here goes stale when the engine changes. Having no engine,
 * render service or window is an ordinary case: calls then report false or a fallback size.
 */
#include "platform/render/window_control.h"

#include "platform/core/engine.h"
#include "platform/render/render_service.h"

#include <SDL.h>

#include <algorithm>

namespace hk {

namespace {

// The current engine's display, or null.
Display* CurrentDisplay() {
    Engine* engine = Engine::CurrentOrNull();
    RenderService* render = engine ? engine->GetService<RenderService>() : nullptr;
    return render ? &render->display() : nullptr;
}

SDL_Window* Window() {
    Display* display = CurrentDisplay();
    return display ? display->sdlWindow() : nullptr;
}

// Smallest first: SizeChoices keeps this order and falls back on the first entry.
constexpr WindowSize kSizes[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3200, 1800}, {3840, 2160}};

}  // namespace

bool WindowControl::IsFullscreen() {
    Display* display = CurrentDisplay();
    return display && display->fullscreen();
}

void WindowControl::SetFullscreen(bool on) {
    if (Display* display = CurrentDisplay(); display && display->fullscreen() != on) display->SetFullscreen(on);
}

bool WindowControl::VSync() {
    Display* display = CurrentDisplay();
    return display && display->vsyncActive();
}

bool WindowControl::SetVSync(bool on) {
    // False stands both for no display and for a display that reports failure.
    Display* display = CurrentDisplay();
    return display && display->SetVSync(on);
}

WindowSize WindowControl::Size() {
    if (SDL_Window* window = Window()) {
        WindowSize size;
        SDL_GetWindowSize(window, &size.width, &size.height);
        return size;
    }
    Display* display = CurrentDisplay();
    if (!display) return {};
    return {display->options().width, display->options().height};
}

bool WindowControl::SetSize(WindowSize size) {
    SDL_Window* window = Window();
    if (!window || size.width < 1 || size.height < 1) return false;
    int x = 0, y = 0, w = 0, h = 0;
    // The old position and size are read before the resize, since the centre is worked out from
    // them.
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // A window at x = 100 that grows from 1280 to 1920 wide moves to 100 + (1280 - 1920) / 2 =
    // -220, which the clamp then brings back onto the display.
    int nx = x + (w - size.width) / 2, ny = y + (h - size.height) / 2;
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A window larger than the usable area ends up at its top-left corner.
        nx = std::clamp(nx, usable.x, std::max(usable.x, usable.x + usable.w - size.width));
        ny = std::clamp(ny, usable.y, std::max(usable.y, usable.y + usable.h - size.height));
    }
    SDL_SetWindowPosition(window, nx, ny);
    return true;
}

WindowSize WindowControl::DisplayUsableSize() {
    SDL_Window* window = Window();
    if (!window) return {};
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return {};
    return {usable.w, usable.h};
}

std::vector<WindowSize> WindowControl::SizeChoices() {
    // A zero width means the area is unknown, and every size is then offered. With 1920 x 1040
    // usable, 1920 x 1080 fails on its height and only the two smaller sizes remain.
    const WindowSize usable = DisplayUsableSize();
    std::vector<WindowSize> out;
    for (const WindowSize& s : kSizes)
        if (usable.width == 0 || (s.width <= usable.width && s.height <= usable.height)) out.push_back(s);
    if (out.empty()) out.push_back(kSizes[0]);
    return out;
}

}  // namespace hk
