#pragma once
// A panel that slides in from, and out to, a place off screen. Slides run on real time,
// so the pause screen moves while the game stands still.

#include "game/ui/base_ui.h"
#include "platform/core/math.h"

namespace hk {

class TypeRegistry;

class BaseScreenUI : public BaseUI {
public:
    /// One "screen" in canvas units: `_outPos` is measured in these.
    static inline const Vec2 SCREEN_SIZE{700, 700};

    Vec3 _outPos{0, 1, 0};
    Vec3 _inPos{0, 0, 0};
    Vec3 _originalPos{0, 0, 0};

    void Init() override;
    void Show(bool instant) override;
    void Hide(bool instant) override;

    Vec3 HiddenPosition() const { return {_outPos.x * SCREEN_SIZE.x, _outPos.y * SCREEN_SIZE.y, 0}; }
    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
