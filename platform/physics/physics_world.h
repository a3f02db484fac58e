#pragma once
// The 2D physics world: a Box2D world plugged into the frame loop as a service.
// Game code adds one with engine.AddService(std::make_unique<PhysicsWorld>());
// components made while no world exists stay out of the simulation (with one warning).
//
// Each fixed step, in order: transforms moved by code since the last step teleport
// their bodies (velocity kept); layer, shape and joint changes are applied; Box2D steps;
// body poses are written back to the transforms (x, y and the rotation about z; z is kept);
// contact and trigger notifications are delivered. Sleeping is off, so resting contacts
// report every step. There is no interpolation.

#include "platform/core/engine_service.h"
#include "platform/core/flat_index.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/collision.h"
#include "platform/physics/debug_geometry.h"
#include "platform/physics/raycast_hit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class b2World;
class b2Body;

namespace hk {

class Collider;
class Component;
class ICollisionListener;
class ITriggerListener;
class RigidBody;
class HingeJoint;

struct PhysicsWorldConfig {
    Vec2 gravity{0.0f, -9.81f};  // world units per second squared
    int velocityIterations = 8;
    int positionIterations = 3;
};

class PhysicsWorld final : public EngineService {
public:
    explicit PhysicsWorld(const PhysicsWorldConfig& config = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current engine's world, or null when there is none.
    static PhysicsWorld* Find();

    /// World units per second squared; (0, -9.81) unless configured.
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);
    /// Fixed steps simulated so far.
    uint64_t stepCount() const { return _stepIndex; }
    /// Length of the last step in seconds (0 before the first).
    float lastStep() const { return _lastStep; }
    /// A 64-bit hash of every body's position, angle and velocities (their bits, in the world's
    /// body order) and the step count: two runs that simulated alike give the same value.
    uint64_t StateHash() const;

    /// One simulation step of `step` seconds, with the syncing and notifications around it.
    void PhysicsStep(float step) override;
    /// With no body or collider left, a new Box2D world and the step count from 0: the order in
    /// which the old world handed out its proxies and contacts must not steer the new game.
    void StartAfresh() override;

    // Casts see every change to bodies made by code since the last step (teleports, new
    // colliders, shape changes), and each collider's current layer; a static collider moved
    // by code is seen from the next step (or at once by its own bounds and closest point).
    // Casts report solid colliders only: triggers are never hit. A collider the cast starts
    // inside is hit at distance 0, with the point at the origin and the normal against the
    // direction, so a ground check finds ground it has sunk into. `layerMask` holds one bit
    // per layer (Layers::Mask). A zero direction only finds colliders at the origin.

    /// First collider along the ray from `origin` over `distance`.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask);
    /// First collider met by a circle of `radius` swept from `origin` over `distance`.
    std::optional<RaycastHit> CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                         uint32_t layerMask);
    /// Every collider the swept circle meets, nearest first, each collider once; replaces `hits`.
    void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask,
                       std::vector<RaycastHit>& hits);
    /// As above, into a new list.
    std::vector<RaycastHit> CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                          uint32_t layerMask);

    /// Stops (or, with false, restores) contacts between the two colliders; lasts until restored
    /// or one of them is destroyed. Ongoing contacts end with an exit after the next step.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    /// Whether IgnoreCollision holds for the pair (in either order).
    bool IsIgnoringCollision(const Collider& a, const Collider& b) const;

    /// Whether the debug outlines should be shown; a developer key flips it, the renderer reads it.
    bool debugDrawEnabled() const { return _debugDraw; }
    void SetDebugDrawEnabled(bool on) { _debugDraw = on; }  // a flag only; drawing is the renderer's
    /// Outlines of colliders (by body kind), joints and current contact points, in world units.
    /// The returned geometry is rebuilt by each call.
    const DebugGeometry& CollectDebugGeometry();

    /// Applies every pending teleport, move, layer and collider change now (each step does this first).
    void SyncTransforms();

    /// The underlying Box2D world, for the physics components.
    b2World& box2d() { return *_world; }
    /// Body used as the far end of hinges that have no connected body.
    b2Body* groundBody() const { return _ground; }

private:
    friend class Collider;
    friend class RigidBody;
    friend class HingeJoint;
    struct Callbacks;
    struct PendingEvent;
    struct PairRecord;

    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void MarkDirty(Collider& collider);
    void AddPendingJoint(HingeJoint& joint);
    uint32_t NextColliderId() { return ++_lastColliderId; }
    /// Ends every reported pair involving `collider`, delivering the exits now when possible.
    void EndPairsOf(const Collider& collider);
    void ForgetIgnores(const Collider& collider);

    bool CanEdit() const;
    /// Teleports bodies moved by code (all, or just `only`) and carries their hinged partners.
    void SyncBodyPoses(RigidBody* only);
    void SyncBodiesFromTransforms();
    void RefilterChangedLayers();
    void ApplyPendingBuilds();
    void SyncForQuery();
    void SyncCollider(Collider& collider);
    /// Brings one body's pose and colliders up to date and builds what waits to be built; the
    /// rest of the world catches up at the next step, as it would have.
    void SyncBody(RigidBody& body);
    void WriteBackPoses();
    void CollectContactEvents();
    /// Forgets pair `i` (swapped out with the last), reporting its exit if asked.
    void EndPair(size_t i, bool reportExit);
    /// Whether `c`'s object (or, for collisions, its body's) has a listener for such events.
    bool Heard(Collider& c, bool trigger);
    void DeliverEvents();
    void Deliver(PendingEvent& e);
    template <class Cb>
    void QueryCandidates(Vec2 lo, Vec2 hi, uint32_t layerMask, Cb&& cb);

    void MakeWorld();

    PhysicsWorldConfig _config;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Callbacks> _callbacks;
    b2Body* _ground = nullptr;

    std::vector<RigidBody*> _bodies;          // registration order, which keeps steps deterministic
    std::vector<Collider*> _colliders;        // every collider with fixtures or a composite owner
    std::vector<Ref<Collider>> _dirty;        // to (re)build before the next step or query
    std::vector<Ref<HingeJoint>> _pendingJoints;
    std::vector<std::pair<uint32_t, uint32_t>> _ignored;  // collider ids, smaller first
    uint64_t _layerRevision = 0;
    uint64_t _layersAt = UINT64_MAX;  // GameObject::layerEpoch() at the last refilter
    uint64_t _inStepAt = UINT64_MAX;  // Transform::latestStamp() when every pose was last in step
    uint64_t _queriedAt = 0;  // Transform::latestStamp() when casts last found every body in step
    uint32_t _lastColliderId = 0;
    uint64_t _stepIndex = 0;
    float _lastStep = 0;

    std::vector<PairRecord> _pairs;
    FlatIndex _pairIndex{256};
    std::vector<PendingEvent> _events;
    bool _dispatching = false;
    // Scratch for one delivery: the listeners as they were when it began.
    std::vector<std::pair<Ref<Component>, ITriggerListener*>> _triggerReceivers;
    std::vector<std::pair<Ref<Component>, ICollisionListener*>> _collisionReceivers;
    std::vector<ITriggerListener*> _triggerScratch;
    std::vector<ICollisionListener*> _collisionScratch;
    std::vector<std::pair<int, RigidBody*>> _writeOrder;  // scratch: (depth, body)
    std::vector<RaycastHit> _castScratch;
    std::vector<std::pair<RigidBody*, Vec2>> _shifted;  // scratch: bodies teleported in one sync
    DebugGeometry _debug;
    bool _debugDraw = false;
};

}  // namespace hk
