/*
 * Works out window rectangles from display areas and keeps one in the settings, without touching a
 * window itself. A loaded rectangle is returned unchanged if it fits a display; otherwise a size
 * is fitted to the first one.
 */
#include "platform/window/window_placement.h"

#include "platform/settings/settings_store.h"

#include <algorithm>

namespace hk {

namespace {
constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";

bool Inside(const WindowRect& r, const WindowRect& area) {
    return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}
}  // namespace

WindowRect FitWindow(const DisplayArea& display) {
    const WindowRect& u = display.usable;
    // 80 % of the area, in whole steps of 16x9 so the window is exactly 16:9.
    const int steps = std::max(1, std::min(u.w * 4 / (5 * 16), u.h * 4 / (5 * 9)));
    // For a usable area of 1920x1040, the width allows 96 steps and the height 92, so the window
    // is 1472x828, placed 224 right of and 106 below the area's corner.
    const int w = 16 * steps, h = 9 * steps;
    return {u.x + (u.w - w) / 2, u.y + (u.h - h) / 2, w, h};
}

bool FitsADisplay(const WindowRect& stored, std::span<const DisplayArea> displays) {
    if (stored.w < 1 || stored.h < 1) return false;
    return std::any_of(displays.begin(), displays.end(), [&](const DisplayArea& d) {
        // Position is tested against the whole display but size against the usable part, so a
        // window partly under a panel still fits.
        return Inside(stored, d.bounds) && stored.w <= d.usable.w && stored.h <= d.usable.h;
    });
}

WindowRect ChooseWindowRect(std::span<const DisplayArea> displays, const std::optional<WindowRect>& stored,
                            const WindowRect& fallback) {
    if (stored && FitsADisplay(*stored, displays)) return *stored;
    return displays.empty() ? fallback : FitWindow(displays.front());
}

std::optional<WindowRect> LoadWindowRect(const SettingsStore& settings) {
    // Only the size keys decide whether a place was stored.
    if (!settings.HasKey(kWidth) || !settings.HasKey(kHeight)) return std::nullopt;
    const WindowRect r{settings.GetInt(kX), settings.GetInt(kY), settings.GetInt(kWidth), settings.GetInt(kHeight)};
    if (r.w < 1 || r.h < 1) return std::nullopt;
    return r;
}

void SaveWindowRect(SettingsStore& settings, const WindowRect& rect) {
    settings.SetInt(kX, rect.x);
    settings.SetInt(kY, rect.y);
    settings.SetInt(kWidth, rect.w);
    settings.SetInt(kHeight, rect.h);
}

}  // namespace hk
