#include "platform/core/routine.h"

#include "platform/core/engine.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace hk {

namespace {

// Frames by size in steps of 64 bytes up to 4 KiB, at most 64 kept a step; one list a thread,
// though routines run on the game's. Under AddressSanitizer a kept frame is poisoned, so a
// routine used after its end is still caught.
constexpr std::size_t kFrameStep = 64, kFrameSteps = 64, kKeptPerStep = 64;

struct FrameLists {
    std::array<std::vector<void*>, kFrameSteps> free;
};

#if defined(__SANITIZE_ADDRESS__)
void Poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Never destroyed: a routine may end in the destructor of a static, after thread-locals go.
FrameLists& Lists() {
    thread_local FrameLists* lists = new FrameLists;
    return *lists;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t step = (size + kFrameStep - 1) / kFrameStep;
    if (step >= kFrameSteps) return ::operator new(size);
    std::vector<void*>& list = Lists().free[step];
    if (list.empty()) {
        list.reserve(kKeptPerStep);  // so that giving a frame back never allocates
        return ::operator new(step * kFrameStep);
    }
    void* p = list.back();
    list.pop_back();
    Unpoison(p, step * kFrameStep);
    return p;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t step = (size + kFrameStep - 1) / kFrameStep;
    if (step >= kFrameSteps) {
        ::operator delete(frame);
        return;
    }
    std::vector<void*>& list = Lists().free[step];
    if (list.size() >= kKeptPerStep) {
        ::operator delete(frame);
        return;
    }
    Poison(frame, step * kFrameStep);
    list.push_back(frame);
}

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
