/*
 * Screens values and poses on their way into Box2D: what is not finite is logged and kept out, and
 * a negative number is raised to 0.
 */
#include "platform/physics/physics_values.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/body_pose.h"

namespace hk {

void RefusePhysicsValue(const Component& owner, std::string_view call, std::string_view value) {
    Log::Warning("physics: \"{}\": {}({}) refused, the physics cannot use it", owner.gameObject().name(), call, value);
}

BodyPose UsablePose(const Component& c) {
    const BodyPose pose = BodyPose::Of(c.transform());
    if (pose.finite()) return pose;
    Log::Warning("physics: \"{}\" sits at {}, {} (angle {}), which the physics cannot use; it starts at the origin",
                 c.gameObject().name(), pose.position.x, pose.position.y, pose.angle);
    return {};
}

bool NonNegative(const Component& owner, std::string_view call, float v, float& out) {
    // This test must come before the sign test: NaN < 0 is false, so a NaN would pass the clamp
    // and reach `out`.
    if (!IsFinite(v)) {
        RefusePhysicsValue(owner, call, std::to_string(v));
        return false;
    }
    if (v < 0) {
        Log::Warning("physics: \"{}\": {}({}) is below 0; 0 is used", owner.gameObject().name(), call, v);
        v = 0;
    }
    out = v;
    return true;
}

}  // namespace hk
