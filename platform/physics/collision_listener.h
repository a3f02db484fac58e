#pragma once
// Implemented by behaviours that want to hear of solid contacts.

#include "platform/physics/collision.h"

namespace hk {

/// Called after the physics step, on behaviours of the collider's object and of its body's object.
class ICollisionListener {
public:
    virtual ~ICollisionListener() = default;
    /// First step of touching.
    virtual void OnCollisionEnter(const Collision&) {}
    /// Every later physics step while touching, resting contacts included.
    virtual void OnCollisionStay(const Collision&) {}
    /// The first step after touching ended, or at once when a collider is switched off or destroyed.
    virtual void OnCollisionExit(const Collision&) {}
};

}  // namespace hk
