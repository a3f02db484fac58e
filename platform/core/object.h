#pragma once
// Root of everything the engine can destroy: scene objects and components.

#include <memory>

namespace hk {

/// Shared between an object and every weak reference to it. `alive` turns false
/// when the object is destroyed; the lifeline itself outlives the object.
struct Lifeline {
    bool alive = true;
};

class Object {
public:
    Object() : _lifeline(std::make_shared<Lifeline>()) {}
    virtual ~Object() { _lifeline->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Lifeline>& lifeline() const { return _lifeline; }

protected:
    /// Called by the engine at the moment of destruction, before the memory goes.
    void MarkDead() { _lifeline->alive = false; }

private:
    std::shared_ptr<Lifeline> _lifeline;
};

}  // namespace hk
