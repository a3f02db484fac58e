/*
 * Turns SDL's events for one window into flags the frame polls. The watch sets them as events are
 * queued, possibly on another thread, hence the atomics; hiding lasts until an event shows the
 * window again.
 */
#include "platform/window/window_events.h"

namespace hk {

WindowEvents::WindowEvents(SDL_Window* window) : _window(window), _id(SDL_GetWindowID(window)) {
    // The watch keeps a raw `this`, so the destructor must remove the same function and pointer
    // pair.
    SDL_AddEventWatch(&WindowEvents::Watch, this);
}

WindowEvents::~WindowEvents() { SDL_DelEventWatch(&WindowEvents::Watch, this); }

bool WindowEvents::hidden() const {
    if (_hidden) return true;
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

int WindowEvents::Watch(void* self, SDL_Event* event) {
    static_cast<WindowEvents*>(self)->Note(*event);
    return 1;
}

void WindowEvents::Note(const SDL_Event& event) {
    // Tested before the window filter, which would drop these because they are not
    // SDL_WINDOWEVENT.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        _redraw = true;
        return;
    }
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != _id) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: _hidden = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
            _hidden = false;
            _redraw = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            _redraw = true;
            _placed = true;
            break;
        // A move alone asks for no redraw, unlike a resize.
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: _placed = true; break;
        default: break;
    }
}

}  // namespace hk
