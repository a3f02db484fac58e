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
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    RestoreSettings();
}

void DisplaySettings::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void DisplaySettings::RestoreSettings() {
    _fullscreen = Settings().GetInt(FULLSCREEN_KEY, 0) == 1;
    _vsync = Settings().GetInt(VSYNC_KEY, 1) == 1;
    _windowSize = std::max(-1, Settings().GetInt(WINDOW_SIZE_KEY, -1));
    // The size first, so leaving fullscreen later finds the chosen window.
    if (!s_windowSizeApplied && _windowSize >= 0) {
        const auto choices = WindowControl::SizeChoices();
        _windowSize = std::min(_windowSize, static_cast<int>(choices.size()) - 1);
        WindowControl::SetSize(choices[static_cast<size_t>(_windowSize)]);
    }
    s_windowSizeApplied = true;
    WindowControl::SetVSync(_vsync);
    WindowControl::SetFullscreen(_fullscreen);
}

void DisplaySettings::OnUpdate() {
    const RenderService* render = gameObject().engine().GetService<RenderService>();
    // Headless there is no window to follow: the option stands as stored.
    if (!render || !render->sdlWindow() || render->fullscreen() == _fullscreen) return;
    _fullscreen = render->fullscreen();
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
    _windowSize = (_windowSize + 1) % static_cast<int>(choices.size());
    WindowControl::SetSize(choices[static_cast<size_t>(_windowSize)]);
    Settings().SetInt(WINDOW_SIZE_KEY, _windowSize);
    Settings().Flush();
}

std::string DisplaySettings::WindowSizeText() const {
    WindowSize size = WindowControl::Size();
    if (_windowSize >= 0) {
        const auto choices = WindowControl::SizeChoices();
        size = choices[static_cast<size_t>(std::min(_windowSize, static_cast<int>(choices.size()) - 1))];
    }
    return fmt::format("{} x {}", size.width, size.height);
}

}  // namespace hk
