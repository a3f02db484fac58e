#pragma once
// Timed calls of behaviours' methods by name, on scaled time.

#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

class Behaviour;
struct FrameClock;

class TimedCallScheduler {
public:
    explicit TimedCallScheduler(const FrameClock& clock) : _clock(clock) {}

    /// `interval` < 0 means once. A delay of 0 fires in the next frame's pass.
    void Schedule(Behaviour& owner, std::string name, float delay, float interval);
    void Cancel(const Behaviour& owner, std::string_view name);  // empty name: all of the owner's
    bool IsPending(const Behaviour& owner, std::string_view name) const;
    size_t count() const { return _entries.size(); }

    /// Fires every call that is due. Calls of destroyed owners are dropped unrun.
    void RunPass();

private:
    struct Entry {
        const Behaviour* owner;
        std::shared_ptr<Lifeline> ownerLife;
        std::string name;
        double due;
        float interval;
        int64_t queuedFrame;
        bool cancelled = false;
    };
    const FrameClock& _clock;
    std::vector<Entry> _entries;
    int _passDepth = 0;
};

}  // namespace hk
