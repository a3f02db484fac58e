#pragma once
// The desktop window's display settings, on the current engine's render service: fullscreen,
// vsync and the windowed size. Headless, or with no window, the calls change nothing and the
// window reads as windowed at the drawing surface's size.

#include "platform/core/math.h"

#include <vector>

namespace hk {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class WindowControl {
public:
    WindowControl() = delete;

    static bool IsFullscreen();
    /// Fullscreen at the desktop's resolution, or back to the window.
    static void SetFullscreen(bool on);
    static bool VSync();
    /// False when the renderer cannot switch it.
    static bool SetVSync(bool on);
    /// The window's size in desktop units (the surface's size headless).
    static WindowSize Size();
    /// Resizes the windowed window about its centre, kept on its display. False when there is
    /// no window; while fullscreen the size applies when the window returns.
    static bool SetSize(WindowSize size);
    /// The usable area of the window's display, or nothing known (zero) without a window.
    static WindowSize DisplayUsableSize();
    /// 16:9 sizes from 1280 x 720 up that fit the usable area, smallest first; never empty.
    static std::vector<WindowSize> SizeChoices();
};

}  // namespace hk
