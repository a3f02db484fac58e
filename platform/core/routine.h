#pragma once
// Frame routines on C++20 coroutines.
//
//   Routine Blink(SpriteRenderer* s) {
//       co_await WaitForSeconds{0.2f};
//       ...
//   }
//   StartRoutine(Blink(sprite));
//
// A routine runs its first step inside StartRoutine. Every wait suspends until a later
// frame, even a 0 s wait. Game-time waits stand still at time scale 0; real-time waits,
// frame waits and conditions go on.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>

namespace hk {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;         // clock reading at which a timed wait is over
        int64_t queuedFrame = 0;  // frame in which the wait began
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
        // Frames are kept for the next routine of about their size: a hit's flicker or a
        // cross-fade, started again and again in play, allocates only the first time.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _h(other._h) { other._h = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(_h); }
    /// Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = _h;
        _h = {};
        return h;
    }

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h{};
};

/// Names one started routine; empty when the start was refused.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// g++ 12 destroys the temporaries of a co_await expression twice. The awaiter is therefore
// trivially destructible (its condition travels on the heap until the promise takes it over),
// and a condition that has anything to destroy (a captured shared_ptr or string, a
// std::function) must be named before the co_await; WaitUntil refuses it as a temporary:
//     auto done = [op] { return op->isDone(); };
//     co_await WaitUntil(done);
// Conditions capturing only references or plain values may be written inline.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()>* condition = nullptr;  // owned until await_suspend
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Resumes in the next frame, after the per-frame steps.
inline WaitAwaiter WaitForNextFrame() { return {WaitKind::NextFrame, 0, nullptr}; }
/// Resumes after this frame's rendering.
inline WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0, nullptr}; }
/// Resumes once `s` seconds of scaled game time have passed, never in the same frame.
inline WaitAwaiter WaitForSeconds(float s) { return {WaitKind::GameSeconds, s, nullptr}; }
/// Resumes once `s` seconds of real time have passed, never in the same frame.
inline WaitAwaiter WaitForRealSeconds(float s) { return {WaitKind::RealSeconds, s, nullptr}; }
/// Checks `condition` once per frame from the next frame on; resumes when it holds.
/// Await the result at once: an awaiter never awaited keeps its condition.
template <class F>
WaitAwaiter WaitUntil(F&& condition) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "WaitUntil: g++ 12 destroys a temporary condition twice when it has state to destroy; "
                  "name it before the co_await: auto done = [op] { return op->isDone(); }; co_await WaitUntil(done);");
    return {WaitKind::Until, 0, new std::function<bool()>(std::forward<F>(condition))};
}

}  // namespace hk
