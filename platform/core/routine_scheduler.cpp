/*
 * Runs coroutine frames from their first step to their destruction. Start takes a frame over and
 * steps it at once; the two passes walk the entries and step those whose wait, kept in the
 * promise, is over. Steps go by index, since a routine may start others and so move the vector.
 * While _passDepth is above 0, starts, stops and passes leave finished entries in place, marked
 * stopped, and the outermost one erases them.
 */
#include "platform/core/routine_scheduler.h"

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

#include <algorithm>

namespace hk {

namespace {
// Sums of fixed frame times drift by a few ulps; a wait is over when this close.
constexpr double kClockTolerance = 1e-7;
}  // namespace

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.Release();
    _entries.push_back({h, &owner, owner.lifeline(), _nextId++});
    const uint64_t id = _entries.back().id;
    ++_passDepth;  // keep the entry where it is while its first step runs
    Step(_entries.size() - 1);
    --_passDepth;
    if (_passDepth == 0) Compact();
    return IsRunning({id}) ? RoutineHandle{id} : RoutineHandle{};
}

// A routine that stops itself is still executing, so it is only marked here and Step destroys its
// frame after the resume returns. Otherwise the handle is cleared before destroy, and e is not
// touched after it, because a local's destructor may call back into the scheduler.
void RoutineScheduler::Retire(Entry& e) {
    e.stopped = true;
    if (!e.running && e.handle) {
        Routine::Handle h = e.handle;
        e.handle = {};
        h.destroy();  // may run destructors of the routine's locals
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].id == handle.id && !_entries[i].stopped) {
            Retire(_entries[i]);
            break;
        }
    if (_passDepth == 0) Compact();
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].owner == &owner && !_entries[i].stopped) Retire(_entries[i]);
    if (_passDepth == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    for (const Entry& e : _entries)
        if (e.id == handle.id) return !e.stopped;
    return false;
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

bool RoutineScheduler::Ready(const Entry& e, bool endOfFrame) const {
    const auto& p = e.handle.promise();
    if (endOfFrame) return p.wait == WaitKind::EndOfFrame;
    // A 0 s wait begun in frame 10 has queuedFrame 10: refused for the rest of frame 10, ready in
    // frame 11. End-of-frame waits are answered above, so they can end in the frame they began in.
    if (p.queuedFrame >= _clock.frameCount) return false;
    switch (p.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameSeconds: return _clock.time + kClockTolerance >= p.until;
        case WaitKind::RealSeconds: return _clock.unscaledTime + kClockTolerance >= p.until;
        case WaitKind::Until: return !p.condition || p.condition();
        default: return false;
    }
}

void RoutineScheduler::Step(size_t index) {
    {
        Entry& e = _entries[index];
        const bool ownerGone = !e.ownerLife->alive || e.owner->isDestroying();
        if (ownerGone) {
            Retire(e);
            return;
        }
        e.running = true;
        e.handle.promise().wait = WaitKind::None;
        e.handle.promise().condition = nullptr;
    }
    Routine::Handle h = _entries[index].handle;
    h.resume();
    // The step may have started other routines and moved the vector.
    Entry& e = _entries[index];
    e.running = false;
    // A finished coroutine stays suspended at its end, so its frame has to be destroyed here.
    if (h.done() || e.stopped) Retire(e);
}

void RoutineScheduler::RunPass(bool endOfFrame) {
    ++_passDepth;
    // Routines started during the pass already ran their first step.
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = _entries[i];
        if (e.stopped || !e.handle) continue;
        if (!e.ownerLife->alive || e.owner->isDestroying()) {
            Retire(e);
            continue;
        }
        if (Ready(e, endOfFrame)) Step(i);
    }
    --_passDepth;
    if (_passDepth == 0) Compact();
}

void RoutineScheduler::RunFramePass() { RunPass(false); }
void RoutineScheduler::RunEndOfFramePass() { RunPass(true); }

void RoutineScheduler::Compact() {
    // A stopped entry that still has its handle is in the middle of its step and stays until Step
    // retires it.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.stopped && !e.handle; }),
                   _entries.end());
}

void RoutineScheduler::Clear() {
    // The raised depth keeps a Stop made by a destructor from erasing entries under this loop; the
    // size is read anew each turn, so routines started meanwhile go too.
    ++_passDepth;
    for (size_t i = 0; i < _entries.size(); ++i) Retire(_entries[i]);
    --_passDepth;
    Compact();
}

}  // namespace hk
