#pragma once
// Script component: per-frame, physics-step and after-frame steps, frame routines
// and timed calls by name.

#include "platform/core/component.h"
#include "platform/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hk {

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override;

    /// Runs the routine's first step now, up to its first wait, then steps it from the frame loop.
    /// The routine belongs to this behaviour: deactivating or destroying the object drops it for good.
    /// Refused (empty handle, routine discarded unrun) while the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Timed calls reach methods by name, so each class registers the names it accepts.
    void RegisterTimedCall(std::string name, std::function<void()> call);
    /// Calls the named method once after `delay` seconds of scaled time. Requests stack.
    /// Timed calls go on while the object is inactive and end when it is destroyed.
    void CallLater(std::string_view name, float delay);
    /// First after `delay`, then every `interval` seconds of scaled time.
    void CallRepeating(std::string_view name, float delay, float interval);
    /// Cancels this behaviour's pending calls of `name`, or all of them when empty.
    void CancelTimedCalls(std::string_view name = {});
    bool IsTimedCallPending(std::string_view name) const;

    bool isStarted() const { return _started; }

protected:
    /// Once, before the first per-frame step (and before any physics step).
    virtual void OnStart() {}
    /// Every frame while active and enabled.
    virtual void OnUpdate() {}
    /// Right before each fixed physics step; frame time there is the fixed step.
    virtual void OnFixedUpdate() {}
    /// Every frame after all per-frame steps.
    virtual void OnLateUpdate() {}

private:
    friend class Engine;
    friend class TimedCallScheduler;
    bool InvokeTimedCall(const std::string& name);
    bool CanRun() const { return _started && isActiveAndEnabled() && !isDestroying(); }

    bool _started = false;
    size_t _slot = 0;  // position in the engine's behaviour list
    std::unique_ptr<std::unordered_map<std::string, std::function<void()>>> _timedCalls;
};

}  // namespace hk
