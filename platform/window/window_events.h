#pragma once
// What happened to one window since the frame last asked: SDL's window events, seen as they
// are queued (an event watch), so the input service's pumping is left alone.

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace hk {

class WindowEvents {
public:
    explicit WindowEvents(SDL_Window* window);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    /// Minimised or hidden: nothing drawn can be seen.
    bool hidden() const;
    /// The picture on screen may be stale or lost (shown, exposed, resized, renderer reset);
    /// true once per happening.
    bool TakeRedraw() { return _redraw.exchange(false); }
    /// The window was moved, resized or changed display; true once per happening.
    bool TakePlacementChanged() { return _placed.exchange(false); }

private:
    static int Watch(void* self, SDL_Event* event);
    void Note(const SDL_Event& event);

    SDL_Window* _window;
    uint32_t _id;
    std::atomic<bool> _hidden{false};
    std::atomic<bool> _redraw{true};
    std::atomic<bool> _placed{false};
};

}  // namespace hk
