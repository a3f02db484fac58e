#pragma once
// Facts about the running program.

#include <string_view>

namespace hk {

struct Application {
    /// The game's version, e.g. "0.1.0".
    static std::string_view Version();
    /// True only on phones; this build runs on desktops.
    static bool IsMobile();
    /// True in a developer build or when started with --editor: editor-only debug keys work.
    static bool IsEditor();
    static void SetEditor(bool editor);

    /// Whether on-screen touch controls are wanted: Auto shows them on phones and once a touch
    /// has arrived; the command line can force them on or off.
    enum class TouchControls { Auto, On, Off };
    static TouchControls TouchControlsMode();
    static void SetTouchControls(TouchControls mode);
};

}  // namespace hk
