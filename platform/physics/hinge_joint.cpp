/*
 * Keeps a Box2D revolute joint in step with this component's settings. Enabling the hinge, or
 * changing its body or anchors, hands it to the physics world as pending, and TryCreate makes the
 * joint once both bodies exist and are enabled. Motor and limit changes go straight to a live
 * joint; without one they wait in the fields until TryCreate applies them. Disabling drops the
 * joint but keeps the settings.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/physics_values.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <fmt/format.h>
#include <box2d/b2_body.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>

namespace hk {

RigidBody* HingeJoint::attachedRigidbody() const { return gameObject().GetComponent<RigidBody>(); }

void HingeJoint::SetConnectedBody(RigidBody* body) {
    if (body && &body->gameObject() == &gameObject())
        return RefusePhysicsValue(*this, "SetConnectedBody", "its own body");
    _connected = body;
    _hasConnected = body != nullptr;
    Rebuild();
}

void HingeJoint::SetAnchor(Vec2 local) {
    if (!IsFinite(local)) return RefusePhysicsValue(*this, "SetAnchor", fmt::format("{}, {}", local.x, local.y));
    _anchor = local;
    Rebuild();
}

void HingeJoint::SetConnectedAnchor(Vec2 local) {
    if (!IsFinite(local)) return RefusePhysicsValue(*this, "SetConnectedAnchor", fmt::format("{}, {}", local.x, local.y));
    _connectedAnchor = local;
    // Left on, the automatic mode would overwrite the given value in the next TryCreate.
    _autoConnectedAnchor = false;
    Rebuild();
}

// Switching off keeps the anchor last computed; switching on replaces it when the joint is next
// made.
void HingeJoint::SetAutoConfigureConnectedAnchor(bool on) {
    _autoConnectedAnchor = on;
    Rebuild();
}

void HingeJoint::SetUseMotor(bool on) {
    _useMotor = on;
    ApplyMotorAndLimits();
}

void HingeJoint::SetMotor(const JointMotor& motor) {
    if (!IsFinite(motor.motorSpeed) || !IsFinite(motor.maxMotorTorque) || motor.maxMotorTorque < 0)
        return RefusePhysicsValue(*this, "SetMotor", fmt::format("speed {}, torque {}", motor.motorSpeed, motor.maxMotorTorque));
    _motor = motor;
    _useMotor = true;
    // Changes the live joint in place: a rebuild would take a new reference angle and so move the
    // zero of the angle and limits.
    ApplyMotorAndLimits();
}

void HingeJoint::SetUseLimits(bool on) {
    _useLimits = on;
    ApplyMotorAndLimits();
}

void HingeJoint::SetLimits(const JointAngleLimits& limits) {
    if (!IsFinite(limits.min) || !IsFinite(limits.max))
        return RefusePhysicsValue(*this, "SetLimits", fmt::format("{}, {}", limits.min, limits.max));
    _limits = limits;
    ApplyMotorAndLimits();
}

float HingeJoint::jointAngle() const { return _joint ? glm::degrees(_joint->GetJointAngle()) : 0.0f; }

float HingeJoint::jointSpeed() const { return _joint ? glm::degrees(_joint->GetJointSpeed()) : 0.0f; }

// Box2D keeps the motor's impulse and needs the inverse step to turn it into torque: a step of
// 0.02 s gives 50, so an impulse of 0.1 reads as 5.
float HingeJoint::motorTorque() const {
    if (!_joint || !_world || !(_world->lastStep() > 0)) return 0;
    return _joint->GetMotorTorque(1.0f / _world->lastStep());
}

void HingeJoint::OnCreate() {
    if (_connected) _hasConnected = true;  // given by level data
    _world = PhysicsWorld::Find();
}

void HingeJoint::OnEnable() {
    if (_world) _world->AddPendingJoint(*this);
}

void HingeJoint::OnDisable() { DestroyJoint(); }

void HingeJoint::OnDestroy() { DestroyJoint(); }

void HingeJoint::DestroyJoint() {
    if (_joint && _world) _world->box2d().DestroyJoint(_joint);
    // Cleared so that OnDestroy after OnDisable does not destroy the joint twice.
    _joint = nullptr;
}

void HingeJoint::Rebuild() {
    DestroyJoint();
    if (_world && isActiveAndEnabled()) _world->AddPendingJoint(*this);
}

bool HingeJoint::TryCreate() {
    // A hinge queued more than once still gets a single joint.
    if (_joint) return true;
    RigidBody* own = attachedRigidbody();
    if (!own || !own->box2dBody() || !own->box2dBody()->IsEnabled()) return false;
    b2Body* other = _world->groundBody();
    // A connected body that was given and then lost fails here, so the hinge does not fall back to
    // the ground body and pin itself to the world.
    if (_hasConnected) {
        RigidBody* c = _connected.get();
        if (!c || !c->box2dBody() || !c->box2dBody()->IsEnabled()) return false;
        other = c->box2dBody();
    }
    b2Body* mine = own->box2dBody();
    if (other == mine) {
        // Data from code that slipped past the setter: Box2D aborts on a joint of a body with itself.
        if (!_warnedSelf) RefusePhysicsValue(*this, "a hinge to", "its own body");
        _warnedSelf = true;
        return false;
    }
    // With unrotated bodies at (0, 0) and (3, 0), anchor (1, 0) is world point (1, 0) and becomes
    // (-2, 0) on the other body.
    const b2Vec2 worldAnchor = mine->GetWorldPoint(b2Vec2(_anchor.x, _anchor.y));
    if (_autoConnectedAnchor) {
        const b2Vec2 local = other->GetLocalPoint(worldAnchor);
        _connectedAnchor = {local.x, local.y};
    }
    // Box2D measures body B against body A counter-clockwise; with this body as A, its angles and
    // speeds count clockwise, as the header promises.
    b2RevoluteJointDef def;
    def.bodyA = mine;
    def.bodyB = other;
    def.localAnchorA.Set(_anchor.x, _anchor.y);
    def.localAnchorB.Set(_connectedAnchor.x, _connectedAnchor.y);
    // Makes the present pose angle zero. With this body at 30 degrees and the other at 50 the
    // reference is 20; turning this body clockwise to 20 then reads 50 - 20 - 20 = +10.
    def.referenceAngle = other->GetAngle() - mine->GetAngle();
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _joint = static_cast<b2RevoluteJoint*>(_world->box2d().CreateJoint(&def));
    // The definition leaves motor and limits off, so the stored settings are applied now.
    ApplyMotorAndLimits();
    return true;
}

void HingeJoint::ApplyMotorAndLimits() {
    if (!_joint) return;
    _joint->EnableMotor(_useMotor);
    _joint->SetMotorSpeed(glm::radians(_motor.motorSpeed));
    _joint->SetMaxMotorTorque(_motor.maxMotorTorque);
    _joint->EnableLimit(_useLimits);
    // Box2D requires lower <= upper; reversed data would otherwise corrupt the solver.
    const float lo = glm::radians(std::min(_limits.min, _limits.max));
    const float hi = glm::radians(std::max(_limits.min, _limits.max));
    _joint->SetLimits(lo, hi);
}

}  // namespace hk
