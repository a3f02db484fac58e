#pragma once
// The desktop's display options: fullscreen and vsync, kept in the settings store like the
// other options (each write flushed), applied at once and again at start; and the window's size.
//
// Rules:
// - F11 and Alt+Enter switch fullscreen in the engine; the change is noticed within a frame
//   and stored, so the option and the window never disagree.
// - The window's size is not an option of its own: a chosen size resizes the window at once,
//   and the window keeps its place and size across runs as it does when dragged.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <string>

namespace hk {

class TypeRegistry;

class DisplaySettings : public Behaviour {
public:
    static inline const std::string FULLSCREEN_KEY = "Fullscreen";
    static inline const std::string VSYNC_KEY = "VSync";
    static inline Ref<DisplaySettings> Instance;

    bool _fullscreen = false;
    bool _vsync = true;

    void RestoreSettings();
    void SetFullscreen(bool on);
    void SetVSync(bool on);
    /// The next size offered above the window's width (after the largest, the smallest).
    void NextWindowSize();
    /// The window's size: "1600 x 900".
    std::string WindowSizeText() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
};

}  // namespace hk
