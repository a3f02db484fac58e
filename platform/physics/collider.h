#pragma once
// Base of every collider. A collider belongs to the nearest rigid body in its parents, or,
// with none, to a static body of its own that follows its transform when code moves it.
// Its filtering follows its object's layer and the layer matrix; layer changes apply
// before the next step (casts see them at once).

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/bounds.h"
#include "platform/physics/affine2.h"

#include <cstdint>
#include <utility>
#include <vector>

class b2Body;
class b2Fixture;

namespace hk {

class CompositeCollider;
class ICollisionListener;
class ITriggerListener;
class OneWayEffector;
class PhysicsWorld;
class RigidBody;
class ShapeBuilder;
class TypeRegistry;

class Collider : public Component {
public:
    /// Level data: _offset, _isTrigger, _friction, _bounciness, _density.
    static void RegisterType(TypeRegistry& r);

    Collider() = default;

    /// Shift of the shape in the object's local space, world units.
    Vec2 offset() const { return _offset; }
    void SetOffset(Vec2 offset);
    /// A trigger reports overlaps and pushes nothing.
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    /// Coulomb friction coefficient (no unit); two touching shapes use the root of the product.
    float friction() const { return _friction; }
    /// Also for contacts already touching.
    void SetFriction(float friction);
    /// Restitution, 0 (no bounce) to 1.
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);
    /// Kilograms per square world unit; gives the body's mass unless the mass is set explicitly.
    float density() const { return _density; }
    void SetDensity(float density);

    /// World-space box around the shapes; a collider without shapes gives its position and no extent.
    Bounds bounds() const;
    /// Nearest point of the shapes to `point`; `point` itself when inside (or without shapes).
    Vec2 ClosestPoint(Vec2 point) const;
    /// Whether `point` lies inside a shape.
    bool OverlapPoint(Vec2 point) const;

    /// The body this collider moves with, or null for a static collider.
    RigidBody* attachedRigidbody() const { return _rigidBody; }
    /// A one-way effector on this collider's object is enabled with one-way on.
    bool usesOneWayEffector() const;
    /// The composite this collider's shapes were merged into, or null.
    CompositeCollider* composite() const { return _composite; }

    /// Stable number for pairing, given when the collider is created.
    uint32_t colliderId() const { return _id; }
    const std::vector<b2Fixture*>& fixtures() const { return _fixtures; }

protected:
    /// Adds the shapes in the object's local space (offset included).
    virtual void BuildShapes(ShapeBuilder& builder) const = 0;
    /// Rebuild the shapes after a change of shape parameters.
    void MarkShapeChanged();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend class CompositeCollider;
    friend class OneWayEffector;

    /// Destroys the fixtures and any own body; with `endPairs`, exits are reported first.
    void Detach(bool endPairs);
    void DestroyFixtures();
    void Rebuild();
    bool ShouldExist() const;
    RigidBody* FindBody() const;
    CompositeCollider* FindComposite() const;
    b2Body* body() const { return _body; }
    Affine2 FrameToBody(const Transform& t) const;
    void Refilter();
    /// Called before a step when the transform stamp moved: follows teleports and shape changes.
    void SyncFromTransform();
    void RecordSynced();

    PhysicsWorld* _world = nullptr;
    uint32_t _id = 0;
    Vec2 _offset{0, 0};
    bool _isTrigger = false;
    float _friction = 0.4f;
    float _bounciness = 0;
    float _density = 1;

    b2Body* _body = nullptr;            // where the fixtures live; may be null
    bool _ownsBody = false;             // _body is this collider's own static body
    RigidBody* _rigidBody = nullptr;    // set while attached to one
    CompositeCollider* _composite = nullptr;  // set while merged into one (then no fixtures)
    OneWayEffector* _effector = nullptr;      // the effector on this object, while enabled
    std::vector<b2Fixture*> _fixtures;
    bool _registered = false;
    bool _dirty = false;
    int _filterLayer = -1;
    uint64_t _syncedStamp = 0;
    // Whether contact events would reach anyone, as of GameObject::componentEpoch() _heardAt.
    uint64_t _heardAt = 0;
    const RigidBody* _heardBody = nullptr;
    bool _triggersHeard = false;
    bool _collisionsHeard = false;
    // Who hears them then: the listeners on its object (and, for collisions, on its body's).
    std::vector<std::pair<Ref<Component>, ITriggerListener*>> _triggerListeners;
    std::vector<std::pair<Ref<Component>, ICollisionListener*>> _collisionListeners;
    Affine2 _builtFrame;  // object space to body frame when the fixtures were made
};

}  // namespace hk
