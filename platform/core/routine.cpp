#include "platform/core/routine.h"

#include "platform/core/engine.h"

namespace hk {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_h) _h.destroy();
        _h = other._h;
        other._h = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    const FrameClock& clock = Engine::Current().clock();
    auto& p = h.promise();
    p.wait = kind;
    p.queuedFrame = clock.frameCount;
    if (condition) {
        p.condition = std::move(*condition);
        delete condition;
        condition = nullptr;
    } else {
        p.condition = nullptr;
    }
    if (kind == WaitKind::GameSeconds) p.until = clock.time + seconds;
    else if (kind == WaitKind::RealSeconds) p.until = clock.unscaledTime + seconds;
}

}  // namespace hk
