#pragma once
// A list of callbacks that an event invokes in the order they were added.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace hk {

template <class... Args>
class Signal {
public:
    using Id = uint32_t;

    /// Returns an id for Remove.
    Id Add(std::function<void(Args...)> f) {
        _slots.push_back({_next, std::move(f)});
        return _next++;
    }
    void Remove(Id id) {
        for (auto it = _slots.begin(); it != _slots.end(); ++it)
            if (it->id == id) {
                _slots.erase(it);
                return;
            }
    }
    void Clear() { _slots.clear(); }
    bool empty() const { return _slots.empty(); }
    size_t size() const { return _slots.size(); }

    /// Calls the callbacks as they stood when the call began; they may add or remove others.
    void Invoke(Args... args) const {
        const auto snapshot = _slots;
        for (const auto& s : snapshot) s.f(args...);
    }

private:
    struct Slot {
        Id id;
        std::function<void(Args...)> f;
    };
    std::vector<Slot> _slots;
    Id _next = 1;
};

}  // namespace hk
