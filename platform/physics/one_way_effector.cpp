/*
 * Works out the holding direction and, while enabled, ties the effector to the colliders on its
 * object.
 */
#include "platform/physics/one_way_effector.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

#include <cmath>
#include <vector>

namespace hk {

Vec2 OneWayEffector::surfaceNormal() const {
    const Vec3 up = transform().up();
    const float r = glm::radians(_rotationalOffset);
    const float c = std::cos(r), s = std::sin(r);
    // Counter-clockwise turn: an up axis of (0, 1) with an offset of 90 degrees gives (-1, 0).
    Vec2 n(up.x * c - up.y * s, up.x * s + up.y * c);
    const float len = glm::length(n);
    return len > 0 ? n / len : Vec2(0, 1);
}

void OneWayEffector::OnEnable() { Bind(true); }

void OneWayEffector::OnDisable() { Bind(false); }

void OneWayEffector::Bind(bool on) {
    std::vector<Collider*> colliders;
    gameObject().GetComponents(colliders);
    for (Collider* c : colliders) {
        if (on) c->_effector = this;
        else if (c->_effector == this) c->_effector = nullptr;
    }
}

}  // namespace hk
