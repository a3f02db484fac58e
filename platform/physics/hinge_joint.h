#pragma once
// A hinge between the rigid body on this object and a connected body (or the world).
// Anchors are in each body's own frame (position and rotation, not scale).
// Angles are those of this object's body relative to the connected body, in degrees, zero
// where they stood when the joint was made, and count clockwise: a positive motor speed turns
// this body clockwise relative to the connected one. That way a positive command rolls a
// planted blade like a wheel going right, so "right" moves its owner right. Motor speed is in
// degrees per second (converted to Box2D's radians); torque is in Box2D units (newton metres).
// The two hinged bodies never collide with each other. When code moves one of them (a
// teleport) and not the other, the other is carried by the same offset, so the hinge holds
// wherever the two sit in the hierarchy.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

class b2RevoluteJoint;

namespace hk {

class PhysicsWorld;
class RigidBody;
class TypeRegistry;

struct JointMotor {
    float motorSpeed = 0;          // degrees per second, clockwise
    float maxMotorTorque = 10000;  // newton metres
};

struct JointAngleLimits {
    float min = 0;  // degrees
    float max = 0;  // degrees
};

class HingeJoint final : public Component {
public:
    /// Level data: _connectedBody (a RigidBody; null hinges to the world), _anchor, _connectedAnchor,
    /// _autoConfigureConnectedAnchor, _useMotor, _motorSpeed, _maxMotorTorque, _useLimits, _lowerAngle,
    /// _upperAngle. A connected body given there that is later destroyed breaks the hinge, as one set from code.
    static void RegisterType(TypeRegistry& r);

    HingeJoint() = default;

    /// The body the joint sits on: the rigid body on this object.
    RigidBody* attachedRigidbody() const;
    /// Null hinges this body to a fixed point in the world.
    RigidBody* connectedBody() const { return _connected.get(); }
    void SetConnectedBody(RigidBody* body);

    Vec2 anchor() const { return _anchor; }
    void SetAnchor(Vec2 local);
    /// Where the hinge sits on the connected body (or in the world without one).
    Vec2 connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(Vec2 local);
    /// When on (the default), the connected anchor is placed under `anchor` as the joint is made.
    bool autoConfigureConnectedAnchor() const { return _autoConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on);

    bool useMotor() const { return _useMotor; }
    void SetUseMotor(bool on);
    JointMotor motor() const { return _motor; }
    /// Writes speed and maximum torque and switches the motor on; acts from the next step.
    void SetMotor(const JointMotor& motor);

    bool useLimits() const { return _useLimits; }
    void SetUseLimits(bool on);
    JointAngleLimits limits() const { return _limits; }
    void SetLimits(const JointAngleLimits& limits);

    /// Current angle and angular speed of the hinge (degrees, degrees per second); 0 without a joint.
    float jointAngle() const;
    float jointSpeed() const;
    /// Torque the motor applied over the last step, newton metres.
    float motorTorque() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    /// Makes the Box2D joint once both bodies exist; true when it exists afterwards.
    bool TryCreate();
    void DestroyJoint();
    void Rebuild();
    void ApplyMotorAndLimits();

    PhysicsWorld* _world = nullptr;
    b2RevoluteJoint* _joint = nullptr;  // null until both bodies exist; Box2D owns it
    Ref<RigidBody> _connected;
    bool _hasConnected = false;  // a connected body was given, so its loss breaks the hinge
    Vec2 _anchor{0, 0};
    Vec2 _connectedAnchor{0, 0};
    bool _autoConnectedAnchor = true;
    bool _useMotor = false;
    JointMotor _motor;
    bool _useLimits = false;
    JointAngleLimits _limits;
    bool _warnedSelf = false;
};

}  // namespace hk
