/*
 * Keeps the fullscreen and vsync options, the window and the settings store in step. At creation
 * the stored values are applied to the window; after that the setters push changes to window and
 * store, while OnUpdate carries a fullscreen change made elsewhere back into both the option and
 * the store. The window size is only passed on to WindowControl and not stored here.
 */
#include "game/ui/display_settings.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/render_service.h"
#include "platform/render/window_control.h"
#include "platform/settings/settings_store.h"

#include <algorithm>
#include <fmt/format.h>

namespace hk {

void DisplaySettings::RegisterType(TypeRegistry& r) {
    r.Component<DisplaySettings>("DisplaySettings")
        .Operation("SetFullscreen", &DisplaySettings::SetFullscreen)
        .Operation("SetVSync", &DisplaySettings::SetVSync)
        .Operation("NextWindowSize", &DisplaySettings::NextWindowSize);
}

void DisplaySettings::OnCreate() {
    // The first live instance wins and a later one destroys its own object, but an instance
    // already being destroyed gives way to the new one.
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    RestoreSettings();
}

void DisplaySettings::OnDestroy() {
    // A rejected duplicate gets here too and must not clear the reference to the real instance.
    if (Instance.get() == this) Instance.reset();
}

void DisplaySettings::RestoreSettings() {
    // With nothing stored, the game starts windowed with vsync on; a stored value other than 1
    // counts as off.
    _fullscreen = Settings().GetInt(FULLSCREEN_KEY, 0) == 1;
    _vsync = Settings().GetInt(VSYNC_KEY, 1) == 1;
    WindowControl::SetVSync(_vsync);
    WindowControl::SetFullscreen(_fullscreen);
}

void DisplaySettings::OnUpdate() {
    const RenderService* render = gameObject().engine().GetService<RenderService>();
    // Headless there is no window to follow: the option stands as stored.
    if (!render || !render->display().sdlWindow() || render->display().fullscreen() == _fullscreen) return;
    _fullscreen = render->display().fullscreen();
    Settings().SetInt(FULLSCREEN_KEY, _fullscreen ? 1 : 0);
    Settings().Flush();
}

void DisplaySettings::SetFullscreen(bool on) {
    _fullscreen = on;
    WindowControl::SetFullscreen(on);
    Settings().SetInt(FULLSCREEN_KEY, on ? 1 : 0);
    Settings().Flush();
}

void DisplaySettings::SetVSync(bool on) {
    _vsync = on;
    WindowControl::SetVSync(on);
    Settings().SetInt(VSYNC_KEY, on ? 1 : 0);
    Settings().Flush();
}

void DisplaySettings::NextWindowSize() {
    const auto choices = WindowControl::SizeChoices();
    const int width = WindowControl::Size().width;
    // Relies on the choices being in ascending width. With widths 1280, 1600 and 1920, a window
    // dragged to 1500 goes to 1600, and one at 1920 finds nothing wider and wraps to 1280.
    const auto next = std::find_if(choices.begin(), choices.end(), [width](WindowSize s) { return s.width > width; });
    WindowControl::SetSize(next == choices.end() ? choices.front() : *next);
}

std::string DisplaySettings::WindowSizeText() const {
    const WindowSize size = WindowControl::Size();
    return fmt::format("{} x {}", size.width, size.height);
}

}  // namespace hk
