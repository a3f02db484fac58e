#pragma once
// F11 and Alt+Enter (either Enter) toggle fullscreen. Added just before the render service, so
// a press switches the window right before that frame is drawn.

#include "platform/core/engine_service.h"

namespace hk {

class Display;

class FullscreenKeys : public EngineService {
public:
    /// `display` must outlive the service (the render service that owns it is added after this).
    explicit FullscreenKeys(Display& display) : _display(display) {}

    void Render() override;

private:
    Display& _display;
};

}  // namespace hk
