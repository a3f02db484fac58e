#pragma once
// The desktop's display options: fullscreen, vsync and the window's size, kept in the settings
// store like the other options (each write flushed), applied at once and again at start.
//
// Rules:
// - F11 and Alt+Enter switch fullscreen in the engine; the change is noticed within a frame
//   and stored, so the option and the window never disagree.
// - The stored window size is applied once per program run, at the first creation: a restart
//   of the game (a new scene 0) never resizes a window the player has since dragged.
// - A stored size index past the sizes the display offers takes the largest offered.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <string>

namespace hk {

class TypeRegistry;

class DisplaySettings : public Behaviour {
public:
    static inline const std::string FULLSCREEN_KEY = "Fullscreen";
    static inline const std::string VSYNC_KEY = "VSync";
    static inline const std::string WINDOW_SIZE_KEY = "WindowSize";
    static inline Ref<DisplaySettings> Instance;
    /// The stored window size was applied in this program run.
    static inline bool s_windowSizeApplied = false;

    bool _fullscreen = false;
    bool _vsync = true;
    /// Index into WindowControl::SizeChoices(); -1 while none was chosen.
    int _windowSize = -1;

    void RestoreSettings();
    void SetFullscreen(bool on);
    void SetVSync(bool on);
    /// The next size offered (after the largest, the smallest), applied and stored.
    void NextWindowSize();
    /// "1600 x 900", or the window's present size before one was chosen.
    std::string WindowSizeText() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
};

}  // namespace hk
