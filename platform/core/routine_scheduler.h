#pragma once
// Runs the frame routines of all behaviours.

#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <memory>
#include <vector>

namespace hk {

class Behaviour;
struct FrameClock;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameClock& clock) : _clock(clock) {}
    ~RoutineScheduler();

    /// Runs the first step now; returns an empty handle if the routine ended in it.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t count() const;

    /// Resumes routines waiting for the next frame, for time or for a condition.
    void RunFramePass();
    /// Resumes routines waiting for the end of the frame.
    void RunEndOfFramePass();
    /// Drops every routine.
    void Clear();

private:
    struct Entry {
        Routine::Handle handle;
        const Behaviour* owner;
        std::shared_ptr<Lifeline> ownerLife;
        uint64_t id;
        bool running = false;
        bool stopped = false;
    };
    bool Ready(const Entry& e, bool endOfFrame) const;
    void Step(size_t index);
    void Retire(Entry& e);
    void RunPass(bool endOfFrame);
    void Compact();

    const FrameClock& _clock;
    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
    int _passDepth = 0;
};

}  // namespace hk
