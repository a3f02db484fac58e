#pragma once
// Turns a decoration about the up axis towards the player's knight, easing in at
// `_lookAtLerpRate` a second of game time. In our side view a picture faces along its +x, so
// the turn is that axis swinging towards the knight: the renderer shows the turn as the
// picture's horizontal scale going from 1 (facing right) through 0 to -1 (facing left). With
// the knight straight above (no sideways offset) it turns back to the unrotated pose.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace hk {

class TypeRegistry;

class LookAtPlayer : public Behaviour {
public:
    float _lookAtLerpRate = 2;

    /// The rotation that faces a knight `offset` away (knight minus own world position).
    static Quat TargetRotation(Vec3 offset);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnUpdate() override;
};

}  // namespace hk
