#pragma once
// Where the game's window opens: a stored windowed place when it still fits a connected
// display, otherwise the largest 16:9 size within 80 % of the first display's usable area,
// centred in it.

#include <optional>
#include <span>

namespace hk {

class SettingsStore;

/// A window's client area in desktop pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

/// One connected display: its whole area and the part panels and docks leave free.
struct DisplayArea {
    WindowRect bounds;
    WindowRect usable;
};

/// The largest 16:9 window (whole multiples of 16 by 9) within 80 % of `display`'s usable
/// area, centred in it; never smaller than 16x9.
WindowRect FitWindow(const DisplayArea& display);

/// The stored place lies wholly on one display and is no larger than its usable area.
bool FitsADisplay(const WindowRect& stored, std::span<const DisplayArea> displays);

/// `stored` when it fits a display, else FitWindow of the first display; `fallback` without displays.
WindowRect ChooseWindowRect(std::span<const DisplayArea> displays, const std::optional<WindowRect>& stored,
                            const WindowRect& fallback);

/// The windowed place last stored in `settings`, if any (sizes below 1 read as none).
std::optional<WindowRect> LoadWindowRect(const SettingsStore& settings);
void SaveWindowRect(SettingsStore& settings, const WindowRect& rect);

}  // namespace hk
