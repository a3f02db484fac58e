#pragma once
// A simulated body. Colliders on its object and on its children (down to the next body)
// give it shape; its transform follows the simulation and moves it when written by code.
// Units: a world unit is Box2D's metre, so masses are kilograms, forces newtons, torques newton
// metres and impulses newton seconds; angles are degrees.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <optional>
#include <vector>

class b2Body;

namespace hk {

class Collider;
class PhysicsWorld;
class TypeRegistry;

enum class BodyType { Dynamic, Kinematic, Static };

class RigidBody final : public Component {
public:
    /// Level data: _bodyType (Dynamic, Kinematic, Static), _mass (above 0 overrides the colliders' mass at
    /// creation; 0 keeps theirs), _gravityScale, _linearDrag, _angularDrag, _freezeRotation, and the
    /// starting _velocity and _angularVelocity.
    static void RegisterType(TypeRegistry& r);

    RigidBody() = default;

    /// Switchable at any time outside the step. Kinematic keeps the velocity; static stops it.
    BodyType bodyType() const { return _type; }
    void SetBodyType(BodyType type);

    /// World units per second; a write takes effect at once.
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Kilograms: from the colliders (density 1) until set; an explicit mass survives collider rebuilds.
    float mass() const;
    void SetMass(float mass);
    /// In the body's own frame (its position and rotation, not its scale). An explicit centre
    /// survives collider rebuilds.
    Vec2 centerOfMass() const;
    void SetCenterOfMass(Vec2 local);
    Vec2 worldCenterOfMass() const;
    /// Drops explicit mass and centre, going back to what the colliders give.
    void ResetMassFromColliders();

    /// A multiple of the world's gravity.
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    /// Box2D linear and angular damping, per second.
    float linearDrag() const { return _linearDrag; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);

    /// Continuous force (newtons) through the centre of mass for the next step. Dynamic bodies only.
    void AddForce(Vec2 force);
    /// Continuous force (newtons) at a world point for the next step. Dynamic bodies only.
    void AddForceAtPosition(Vec2 force, Vec2 point);
    /// Newton metres, counter-clockwise, for the next step. Dynamic bodies only.
    void AddTorque(float torque);
    /// Immediate change of momentum (newton seconds) through the centre of mass. Dynamic bodies only.
    void AddImpulse(Vec2 impulse);

    /// Pose in the simulation (world units, degrees).
    Vec2 position() const;
    float rotation() const;

    /// The Box2D body, null while there is no world or before the body is enabled.
    b2Body* box2dBody() const { return _body; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    void AttachCollider(Collider& c);
    void DetachCollider(Collider& c);
    void DetachAllColliders();
    void MarkSubtreeCollidersDirty();
    /// Puts explicit mass and centre back after Box2D recomputed them from the fixtures.
    void ApplyMassOverrides();
    /// Follows a move made by code (a teleport); returns the position change, zero for none.
    Vec2 SyncFromTransform();
    void RecordSynced();

    PhysicsWorld* _world = nullptr;
    b2Body* _body = nullptr;  // owned by the Box2D world; null without a world
    std::vector<Collider*> _colliders;  // attached now; each detaches itself before it goes

    BodyType _type = BodyType::Dynamic;
    Vec2 _velocity{0, 0};        // world units per second; kept while there is no Box2D body
    float _angularVelocity = 0;  // degrees per second
    std::optional<float> _explicitMass;  // kilograms
    float _levelMass = 0;  // kilograms, from level data: > 0 becomes the explicit mass at creation
    std::optional<Vec2> _explicitCenter;
    float _gravityScale = 1;
    float _linearDrag = 0;       // per second
    float _angularDrag = 0.05f;  // per second
    bool _freezeRotation = false;

    uint64_t _syncedStamp = 0;  // transform stamp after the last sync either way
    Vec2 _syncedPosition{0, 0};
    float _syncedAngle = 0;  // radians, as Box2D had it after the last sync
};

}  // namespace hk
