/*
 * Holds named calls in one flat vector and fires the due ones when RunPass is called. Schedule
 * stamps an entry with its due time and the current frame, RunPass compares both with the shared
 * clock, and Cancel flags entries that a running pass may still be walking over.
 */
#include "platform/core/timed_call_scheduler.h"

#include "platform/core/behaviour.h"
#include "platform/core/time.h"

#include <algorithm>

namespace hk {

namespace {
// Absorbs rounding in summed frame times: a call due at 0.5 fires with the clock at 0.49999995.
constexpr double kClockTolerance = 1e-7;
}

void TimedCallScheduler::Schedule(Behaviour& owner, std::string name, float delay, float interval) {
    _entries.push_back({&owner, owner.lifeline(), std::move(name), _clock.time + std::max(0.0f, delay), interval,
                        _clock.frameCount});
}

void TimedCallScheduler::Cancel(const Behaviour& owner, std::string_view name) {
    for (Entry& e : _entries)
        if (e.owner == &owner && (name.empty() || e.name == name)) e.cancelled = true;
    // RunPass walks by index up to a count taken at its start, so during a pass entries are
    // flagged and left for its closing sweep.
    if (_passDepth == 0)
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.cancelled; }),
                       _entries.end());
}

bool TimedCallScheduler::IsPending(const Behaviour& owner, std::string_view name) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
        // An empty name is no wildcard here, unlike in Cancel.
        return !e.cancelled && e.owner == &owner && e.name == name && e.ownerLife->alive;
    });
}

void TimedCallScheduler::RunPass() {
    ++_passDepth;
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (_entries[i].cancelled) continue;
        // The lifeline is tested first because the owner pointer may dangle once it is dead.
        if (!_entries[i].ownerLife->alive || _entries[i].owner->isDestroying()) {
            _entries[i].cancelled = true;
            continue;
        }
        if (_entries[i].queuedFrame >= _clock.frameCount || _clock.time + kClockTolerance < _entries[i].due) continue;
        // Copy what the call needs: it may schedule more and move the vector.
        auto* owner = const_cast<Behaviour*>(_entries[i].owner);
        const std::string name = _entries[i].name;
        if (_entries[i].interval < 0) {
            _entries[i].cancelled = true;
        } else {
            // A non-positive interval repeats every frame rather than spinning in one.
            _entries[i].due += std::max(0.0f, _entries[i].interval);
            // Allows one firing per frame. With due 1.0, interval 0.1 and the clock at 1.35, due
            // becomes 1.1 and the next frame fires again.
            _entries[i].queuedFrame = _clock.frameCount;
        }
        owner->InvokeTimedCall(name);
    }
    --_passDepth;
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.cancelled; }),
                   _entries.end());
}

}  // namespace hk
