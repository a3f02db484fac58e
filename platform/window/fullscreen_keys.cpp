/*
 * Flips the display's fullscreen state at most once per call, even when F11 and Enter go down
 * together, since one condition joins all three keys.
 */
#include "platform/window/fullscreen_keys.h"

#include "platform/input/input.h"
#include "platform/window/display.h"

namespace hk {

void FullscreenKeys::Render() {
    const auto altEnter = [](KeyCode enter) {
        return Input::GetKeyDown(enter) && (Input::GetKeyDownModifiers(enter) & kModifierAlt) != 0;
    };
    if (Input::GetKeyDown(KeyCode::F11) || altEnter(KeyCode::Return) || altEnter(KeyCode::KeypadEnter))
        _display.SetFullscreen(!_display.fullscreen());
}

}  // namespace hk
