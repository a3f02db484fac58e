#pragma once
// What a collision notification carries.

#include "platform/core/math.h"
#include "platform/core/ref.h"

#include <array>

namespace hk {

class Collider;
class RigidBody;

struct ContactPoint {
    Vec2 point{0, 0};   // world units
    Vec2 normal{0, 0};  // points from the other collider towards the receiver's collider
    float separation = 0;  // negative while overlapping
};

/// Seen from the receiving side: `collider` is the other one, `otherCollider` the receiver's own.
struct Collision {
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;  // the other collider's body; empty when it is static
    Ref<Collider> otherCollider;
    Vec2 relativeVelocity{0, 0};  // other body's velocity minus ours, after the step
    int contactCount = 0;         // 0 on exit
    std::array<ContactPoint, 2> contacts{};

    /// Contact `i` of `contactCount`.
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace hk
