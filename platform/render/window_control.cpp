/*
 * Forwards window settings to the current engine's render service and to SDL. The service and its
 * window are looked up afresh on each call and nothing is cached here, so calls made without an
 * engine fall back to false, zero or no action.
 */
#include "platform/render/window_control.h"

#include "platform/core/engine.h"
#include "platform/render/render_service.h"

#include <SDL.h>

#include <algorithm>

namespace hk {

namespace {

RenderService* Render() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->GetService<RenderService>() : nullptr;
}

SDL_Window* Window() {
    RenderService* render = Render();
    return render ? render->sdlWindow() : nullptr;
}

// Kept in ascending order: SizeChoices preserves it and uses the first entry as its fallback.
constexpr WindowSize kSizes[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3200, 1800}, {3840, 2160}};

}  // namespace

bool WindowControl::IsFullscreen() {
    RenderService* render = Render();
    return render && render->fullscreen();
}

void WindowControl::SetFullscreen(bool on) {
    // Asking for the mode already active does nothing, which avoids a needless switch.
    if (RenderService* render = Render(); render && render->fullscreen() != on) render->SetFullscreen(on);
}

bool WindowControl::VSync() {
    RenderService* render = Render();
    return render && render->vsyncActive();
}

bool WindowControl::SetVSync(bool on) {
    RenderService* render = Render();
    return render && render->SetVSync(on);
}

WindowSize WindowControl::Size() {
    if (SDL_Window* window = Window()) {
        WindowSize size;
        SDL_GetWindowSize(window, &size.width, &size.height);
        return size;
    }
    RenderService* render = Render();
    if (!render) return {};
    return {render->options().width, render->options().height};
}

bool WindowControl::SetSize(WindowSize size) {
    SDL_Window* window = Window();
    if (!window || size.width < 1 || size.height < 1) return false;
    // The old position and size must be read before the resize, since the centre is worked out
    // from them.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // Half the change in size moves the corner: going from 1280 to 1600 wide at x = 100 gives -60,
    // which the clamp below then brings back onto the display.
    int nx = x + (w - size.width) / 2, ny = y + (h - size.height) / 2;
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        // A window larger than the usable area would put the upper limit below the lower one,
        // which std::clamp does not allow. The inner max pins such a window to the left edge, and
        // likewise to the top.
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

// A usable width of 0 means the area is unknown, so the whole table is offered. With 1920 x 1040
// usable, 1920 x 1080 is too tall and the list stops at 1600 x 900. If nothing fits, the smallest
// size is still returned.
std::vector<WindowSize> WindowControl::SizeChoices() {
    const WindowSize usable = DisplayUsableSize();
    std::vector<WindowSize> out;
    for (const WindowSize& s : kSizes)
        if (usable.width == 0 || (s.width <= usable.width && s.height <= usable.height)) out.push_back(s);
    if (out.empty()) out.push_back(kSizes[0]);
    return out;
}

}  // namespace hk
