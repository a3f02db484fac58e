/*
 * Passes a behaviour's routines and timed calls to the engine's two schedulers, naming the
 * behaviour as their owner. The table from names to functions stays here, and InvokeTimedCall
 * looks a name up only when the call is made, so a name may be scheduled before it is registered.
 */
#include "platform/core/behaviour.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/timed_call_scheduler.h"
#include "platform/core/routine_scheduler.h"

namespace hk {

Behaviour::~Behaviour() = default;

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // The behaviour's own enabled switch is not asked: a disabled one on an active object can
    // still start routines.
    if (!gameObject().activeInHierarchy() || isDestroying()) return {};
    return gameObject().engine().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { gameObject().engine().routines().Stop(handle); }

void Behaviour::StopAllRoutines() { gameObject().engine().routines().StopAll(*this); }

void Behaviour::RegisterTimedCall(std::string name, std::function<void()> call) {
    // Made on first use, so behaviours without timed calls carry just a null pointer. Registering
    // a name again replaces its function.
    if (!_timedCalls) _timedCalls = std::make_unique<std::unordered_map<std::string, std::function<void()>>>();
    (*_timedCalls)[std::move(name)] = std::move(call);
}

void Behaviour::CallLater(std::string_view name, float delay) {
    // The negative interval stands for no repeat.
    gameObject().engine().timedCalls().Schedule(*this, std::string(name), delay, -1.0f);
}

void Behaviour::CallRepeating(std::string_view name, float delay, float interval) {
    gameObject().engine().timedCalls().Schedule(*this, std::string(name), delay, interval);
}

void Behaviour::CancelTimedCalls(std::string_view name) { gameObject().engine().timedCalls().Cancel(*this, name); }

bool Behaviour::IsTimedCallPending(std::string_view name) const {
    return gameObject().engine().timedCalls().IsPending(*this, name);
}

bool Behaviour::InvokeTimedCall(const std::string& name) {
    if (_timedCalls) {
        if (auto it = _timedCalls->find(name); it != _timedCalls->end()) {
            auto call = it->second;  // the call may register or replace names
            call();
            return true;
        }
    }
    Log::Warning("timed call \"{}\" is not registered on object \"{}\"", name, gameObject().name());
    return false;
}

}  // namespace hk
