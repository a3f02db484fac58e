// The physics world service over Box2D. Sections: Box2D's callbacks and the contact records they
// fill; the world, its bodies, colliders, joints and ignored pairs; keeping bodies and transforms in
// step; the step; contact and trigger events; casts and overlaps; debug geometry and the state hash.

#include "platform/physics/physics_world.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/game_object.h"
#include "platform/physics/body_pose.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision_listener.h"
#include "platform/physics/composite_collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/layers.h"
#include "platform/physics/one_way_effector.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/trigger_listener.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace hk {

namespace {

// The fixture's user data holds the collider's address as an integer. It gives null for a fixture
// made without one, so callers that may meet such a fixture check the result.
Collider* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// Gives the same key whichever way round the ids come: (7, 3) and (3, 7) both become
// 0x0000000300000007, with the smaller id in the upper half.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

Vec2 ToVec(b2Vec2 v) { return {v.x, v.y}; }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }

// Counts the ancestors, so a root gives 0 and its child 1. WriteBackPoses sorts by this.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Layer 3 is taken when bit 3 of the mask is set. The layer must lie in 0 to 31, because shifting
// a 32-bit value by 32 or more is undefined.
bool InMask(const Collider& c, uint32_t mask) { return (mask >> c.gameObject().layer()) & 1u; }

// Asked right before each listener call and not once per event, since an earlier receiver of the
// same event may have switched this one off or begun to destroy it.
bool Receives(const Component* c) {
    return c && c->isActiveAndEnabled() && c->gameObject().activeInHierarchy() && !c->isDestroying();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Box2D's callbacks and the contact records they fill

enum class PairEvent : uint8_t { Enter, Stay, Exit };

// One record stands for two touching colliders however many fixtures of theirs meet. It lives from
// Enter to Exit, and `_pairIndex` maps its key to its place in `_pairs`, so the two must change
// together.
struct PhysicsWorld::PairRecord {
    Ref<Collider> a;  // the smaller collider id
    Ref<Collider> b;
    // Stored here so the index entry can still be erased once a collider is gone and its id can no
    // longer be read.
    uint64_t key = 0;
    uint64_t seen = 0;  // step it was last found touching
    bool trigger = false;
};

// A snapshot of the contact taken after the step. Receivers may move bodies or end contacts during
// delivery, and the events behind them still carry the values found then.
struct PhysicsWorld::PendingEvent {
    PairEvent kind = PairEvent::Enter;
    bool trigger = false;
    Ref<Collider> a;
    Ref<Collider> b;
    Vec2 velocityA{0, 0};
    Vec2 velocityB{0, 0};
    int count = 0;
    std::array<ContactPoint, 2> points{};  // normals point from a to b
};

// Box2D calls these from inside its own work, so they only answer, adjust the contact or keep
// records; listeners are called later, from DeliverEvents. One object serves each b2World that
// MakeWorld creates.
struct PhysicsWorld::Callbacks final : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Callbacks(PhysicsWorld& w) : world(w) { oneWay.reserve(64); }

    // Judges by the layer stored in the collider, not the one its game object has now. A layer
    // change therefore counts only after RefilterChangedLayers has noticed the difference and
    // refiltered the collider.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider* a = ColliderOf(fa);
        const Collider* b = ColliderOf(fb);
        if (!a || !b) return true;
        if (!Layers::Collides(a->_filterLayer, b->_filterLayer)) return false;
        return !world.IsIgnoringCollision(*a, *b);
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        const Collider* ca = ColliderOf(contact->GetFixtureA());
        const Collider* cb = ColliderOf(contact->GetFixtureB());
        if (!ca || !cb) return;
        const bool aOneWay = ca->usesOneWayEffector();
        if (!aOneWay && !cb->usesOneWayEffector()) return;
        for (const OneWayContact& s : oneWay)
            if (s.contact == contact) {
                // Box2D enables a contact again each time it updates it, so the stored verdict has
                // to be applied on each call and not just the first.
                if (s.pass) contact->SetEnabled(false);
                return;
            }
        // When both colliders are one-way, the effector of fixture A alone decides.
        const OneWayEffector& effector = aOneWay ? *ca->_effector : *cb->_effector;
        b2Body* platform = (aOneWay ? contact->GetFixtureA() : contact->GetFixtureB())->GetBody();
        b2Body* other = (aOneWay ? contact->GetFixtureB() : contact->GetFixtureA())->GetBody();
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to fixture B, so it is turned round when the
        // platform is B.
        const Vec2 n = aOneWay ? ToVec(wm.normal) : -ToVec(wm.normal);  // platform towards the other body
        // With an arc of 180 the half arc is 1.5708 rad. A side contact at right angles to the
        // surface normal also gives 1.5708, which is not below 1.5698, and so passes; a contact
        // straight on the surface gives 0 and is in the arc. The clamp keeps rounding from handing
        // acos a value beyond 1, which would yield NaN.
        const float halfArc = glm::radians(std::clamp(effector.surfaceArc(), 0.0f, 360.0f)) * 0.5f;
        const float fromSurface = std::acos(std::clamp(glm::dot(n, effector.surfaceNormal()), -1.0f, 1.0f));
        const bool inArc = fromSurface < halfArc - 1e-3f;  // a normal on the arc's edge (a side) passes
        const b2Vec2 at = contact->GetManifold()->pointCount > 0 ? wm.points[0] : other->GetWorldCenter();
        const Vec2 relative =
            ToVec(other->GetLinearVelocityFromWorldPoint(at)) - ToVec(platform->GetLinearVelocityFromWorldPoint(at));
        // `n` points away from the platform, so with n = (0, 1) a fall at (0, -3) gives -3 and is
        // held, while a jump at (0, 5) gives 5 and passes. Zero counts as approaching, so a body
        // at rest on the surface is held.
        const bool approaching = glm::dot(relative, n) <= 0;
        const bool pass = !(inArc && approaching);
        oneWay.push_back({contact, pass});
        if (pass) contact->SetEnabled(false);
    }

    // The verdict must go with its contact: Box2D may reuse the address for a new contact, which
    // would then inherit the old answer. Order does not matter in this list, so the last entry
    // fills the gap.
    void EndContact(b2Contact* contact) override {
        for (size_t i = 0; i < oneWay.size(); ++i)
            if (oneWay[i].contact == contact) {
                oneWay[i] = oneWay.back();
                oneWay.pop_back();
                return;
            }
    }

    // Box2D calls this when a joint dies along with one of its bodies, not when the joint is
    // destroyed directly. A hinge still in use goes back on the pending list, where
    // ApplyPendingBuilds tries to make it again.
    void SayGoodbye(b2Joint* joint) override {
        auto* h = reinterpret_cast<HingeJoint*>(joint->GetUserData().pointer);
        if (!h) return;
        h->_joint = nullptr;
        if (h->isActiveAndEnabled() && !h->isDestroying()) world.AddPendingJoint(*h);
    }

    // Fixtures that die with their body leave the collider's list here, so a later Refilter does
    // not touch freed memory.
    void SayGoodbye(b2Fixture* fixture) override {
        if (Collider* c = ColliderOf(fixture)) std::erase(c->_fixtures, fixture);
    }

    // Decided at a contact's first touch and kept until it ends, so a pass-through never pops.
    struct OneWayContact {
        b2Contact* contact;
        bool pass;
    };
    PhysicsWorld& world;
    std::vector<OneWayContact> oneWay;
};

PhysicsWorld::PhysicsWorld(const PhysicsWorldConfig& config)
    : _config(config), _callbacks(std::make_unique<Callbacks>(*this)) {
    // The callbacks must exist by now, since MakeWorld hands their address to Box2D.
    MakeWorld();
    _events.reserve(256);
    _pairs.reserve(256);
    _triggerReceivers.reserve(16);
    _shifted.reserve(256);
    _collisionReceivers.reserve(16);
    _layerRevision = Layers::revision();
}

// Serves both the first set-up and StartAfresh. Gravity is read from the old world before that is
// replaced, so a value given to SetGravity outlives the swap; the configured one is used only when
// there is no world yet.
void PhysicsWorld::MakeWorld() {
    const b2Vec2 gravity = _world ? _world->GetGravity() : ToB2(_config.gravity);
    if (_world) {
        _world->SetDestructionListener(nullptr);
        _world->SetContactListener(nullptr);
    }
    _world = std::make_unique<b2World>(gravity);
    _world->SetContactListener(_callbacks.get());
    _world->SetContactFilter(_callbacks.get());
    _world->SetDestructionListener(_callbacks.get());
    _world->SetAllowSleeping(false);  // resting contacts must keep reporting stay
    // A default body definition gives a static body at the origin with no user data. Code that
    // goes from a body to its RigidBody therefore gets null for the ground and must allow for it.
    b2BodyDef ground;
    _ground = _world->CreateBody(&ground);
}

// Swaps in a new Box2D world and resets the counters, so collider ids and step numbers start over.
// It does nothing while a body, a collider or a made hinge remains, because those hold pointers
// into the old world.
void PhysicsWorld::StartAfresh() {
    if (!_bodies.empty() || !_colliders.empty() || !CanEdit()) return;
    for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext())
        if (reinterpret_cast<HingeJoint*>(j->GetUserData().pointer)) return;
    MakeWorld();
    _callbacks->oneWay.clear();
    _dirty.clear();
    _pendingJoints.clear();
    // These entries are collider ids, and ids start over below; a kept entry would silence a pair
    // of new colliders that happen to get the same numbers.
    _ignored.clear();
    _pairs.clear();
    _pairIndex.Clear();
    _events.clear();
    _lastColliderId = 0;
    _stepIndex = 0;
    _lastStep = 0;
    // Both marks are set to a value the current stamps should not equal, so the next step looks at
    // all layers and transforms instead of taking them as already in step.
    _layersAt = UINT64_MAX;
    _inStepAt = UINT64_MAX;
    _queriedAt = 0;
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component is gone first; any left must not reach into a dead world.
    for (RigidBody* rb : _bodies) {
        rb->_body = nullptr;
        rb->_world = nullptr;
        rb->_colliders.clear();
    }
    for (Collider* c : _colliders) {
        c->_fixtures.clear();
        c->_body = nullptr;
        c->_rigidBody = nullptr;
        c->_world = nullptr;
        c->_registered = false;
    }
    // Made hinges are in no list of this class, so they are reached through Box2D's joints. Joints
    // without user data are passed over.
    for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext())
        if (auto* h = reinterpret_cast<HingeJoint*>(j->GetUserData().pointer)) {
            h->_joint = nullptr;
            h->_world = nullptr;
        }
    _world->SetDestructionListener(nullptr);
    _world->SetContactListener(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The world, its bodies, colliders, joints and ignored pairs

PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetService<PhysicsWorld>() : nullptr;
}

Vec2 PhysicsWorld::gravity() const { return ToVec(_world->GetGravity()); }

// One bad component refuses the whole vector, and the gravity set before stays in force.
void PhysicsWorld::SetGravity(Vec2 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        Log::Warning("physics: gravity {}, {} refused, the physics cannot use it", gravity.x, gravity.y);
        return;
    }
    _world->SetGravity(ToB2(gravity));
}

// Box2D locks its world while it steps and allows no bodies, fixtures or poses to be changed then.
// The sync methods return early on this, leaving their work for a later call.
bool PhysicsWorld::CanEdit() const { return !_world->IsLocked(); }

void PhysicsWorld::AddBody(RigidBody& body) {
    _bodies.push_back(&body);
    _queriedAt = 0;  // a body the casts have not looked at yet
}

// Erasing keeps the order of the other bodies. `_shifted` and `_writeOrder` also hold raw body
// pointers, but each is cleared and refilled before it is read.
void PhysicsWorld::RemoveBody(RigidBody& body) { std::erase(_bodies, &body); }

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider._registered) return;
    collider._registered = true;
    _colliders.push_back(&collider);
    _queriedAt = 0;
    // Room for its listeners now, as it is made, rather than at its first contact in play.
    collider._triggerListeners.reserve(4);
    collider._collisionListeners.reserve(4);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (!collider._registered) return;
    collider._registered = false;
    std::erase(_colliders, &collider);
}

// The flag keeps a collider from being listed twice however often it changes before the next
// build. ApplyPendingBuilds clears it.
void PhysicsWorld::MarkDirty(Collider& collider) {
    if (collider._dirty) return;
    collider._dirty = true;
    _dirty.emplace_back(&collider);
}

// SayGoodbye may ask for a hinge that is already waiting, so the list is searched first; a second
// entry would have its creation tried twice.
void PhysicsWorld::AddPendingJoint(HingeJoint& joint) {
    for (const auto& j : _pendingJoints)
        if (j.get() == &joint) return;
    _pendingJoints.emplace_back(&joint);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // The ids are put in order so that ignoring (5, 2) and (2, 5) meet in one entry (2, 5).
    // std::minmax returns references here, which is fine for members that outlive the call but
    // would dangle with temporaries.
    const auto key = std::minmax(a._id, b._id);
    const std::pair<uint32_t, uint32_t> entry{key.first, key.second};
    const auto it = std::find(_ignored.begin(), _ignored.end(), entry);
    // Leaves when the wanted state already holds, that is, ignoring a listed pair or restoring an
    // unlisted one. This keeps entries unique and makes the erase below certain to have a valid
    // iterator.
    if (ignore == (it != _ignored.end())) return;
    if (ignore) _ignored.push_back(entry);
    else _ignored.erase(it);
    if (!CanEdit()) return;
    // Box2D re-asks the filter for the fixtures' contacts and re-pairs their proxies.
    for (b2Fixture* f : a._fixtures) f->Refilter();
    for (b2Fixture* f : b._fixtures) f->Refilter();
}

bool PhysicsWorld::IsIgnoringCollision(const Collider& a, const Collider& b) const {
    // ShouldCollide comes through here for the fixture pairs Box2D asks about, so the usual case
    // of no ignored pairs ends at once.
    if (_ignored.empty()) return false;
    const auto key = std::minmax(a._id, b._id);
    return std::find(_ignored.begin(), _ignored.end(), std::pair<uint32_t, uint32_t>{key.first, key.second}) !=
           _ignored.end();
}

// Ignored pairs are stored as ids and would otherwise outlast the collider. Its id may be on
// either side of an entry, so both are compared.
void PhysicsWorld::ForgetIgnores(const Collider& collider) {
    std::erase_if(_ignored, [&](const auto& p) { return p.first == collider._id || p.second == collider._id; });
}

// ---------------------------------------------------------------------------------------------
// Keeping bodies and transforms in step

void PhysicsWorld::SyncTransforms() {
    // Builds come last, so a collider marked dirty by either of the walks before them is rebuilt
    // in this same call and the solver does not run on its old shape.
    if (!CanEdit()) return;
    SyncBodiesFromTransforms();
    RefilterChangedLayers();
    ApplyPendingBuilds();
}

// Brings poses and shapes up to date before a cast. Layers need no refilter here, because InMask
// reads the layer from the game object itself and not the stored filter layer.
void PhysicsWorld::SyncForQuery() {
    if (!CanEdit()) return;
    // Casts come by the hundred a step (every actor's ground checks): with nothing written to any
    // transform since the last look, every body is where its transform says.
    if (Transform::latestStamp() != _queriedAt) {
        SyncBodyPoses(nullptr);
        // Read after the bodies are synced, since carrying a hinged partner writes transforms too.
        // If the stamp moves again during the collider walk, the 0 stored below makes the next
        // query look once more.
        const uint64_t posed = Transform::latestStamp();
        for (RigidBody* rb : _bodies) {
            if (!rb->_body) continue;
            for (Collider* c : rb->_colliders)
                if (c->_syncedStamp != c->transform().changeStamp()) c->SyncFromTransform();
        }
        _queriedAt = Transform::latestStamp() == posed ? posed : 0;
    }
    ApplyPendingBuilds();
}

// Brings a single collider up to date without walking the world. Its body is placed first, and the
// members of a composite are checked one by one because each has a stamp of its own.
void PhysicsWorld::SyncCollider(Collider& collider) {
    if (!CanEdit()) return;
    if (RigidBody* rb = collider._rigidBody; rb && rb->_body) SyncBodyPoses(rb);
    if (collider._syncedStamp != collider.transform().changeStamp()) collider.SyncFromTransform();
    if (auto* composite = dynamic_cast<CompositeCollider*>(&collider))
        for (const Ref<Collider>& m : composite->_members)
            if (Collider* c = m.get(); c && c->_syncedStamp != c->transform().changeStamp()) c->SyncFromTransform();
    ApplyPendingBuilds();
}

void PhysicsWorld::SyncBody(RigidBody& body) {
    if (!CanEdit()) return;
    if (body._body) SyncBodyPoses(&body);
    for (Collider* c : body._colliders)
        if (c->_syncedStamp != c->transform().changeStamp()) c->SyncFromTransform();
    ApplyPendingBuilds();
}

// Works in two passes: first each body takes over its transform and reports how far it shifted,
// then the partners hinged to shifted bodies are moved by the same amount. A null `only` means all
// bodies. The first pass must finish before the second, or a partner with a move of its own could
// be carried as well.
void PhysicsWorld::SyncBodyPoses(RigidBody* only) {
    _shifted.clear();
    auto sync = [&](RigidBody& rb) {
        if (!rb._body) return;
        const Vec2 shift = rb.SyncFromTransform();
        if (shift != Vec2(0, 0)) _shifted.emplace_back(&rb, shift);
    };
    if (only) sync(*only);
    else
        for (RigidBody* rb : _bodies) sync(*rb);
    // A hinged partner that code did not move comes along, so a teleport never tears a hinge.
    const size_t moved = _shifted.size();
    // Moves a partner by the same shift and keeps its angle: if the body went by (10, 0), a
    // partner at (2, 1) lands at (12, 1). Static partners stay, and one already in `_shifted` has
    // been placed by its own transform.
    auto carry = [&](RigidBody* partner, Vec2 shift) {
        if (!partner || !partner->_body || partner->_type == BodyType::Static) return;
        if (std::any_of(_shifted.begin(), _shifted.end(), [&](const auto& s) { return s.first == partner; })) return;
        if (partner->_syncedStamp != partner->transform().changeStamp()) return;  // its own move is due
        b2Body* other = partner->_body;
        const b2Vec2 to = other->GetPosition() + ToB2(shift);
        other->SetTransform(to, other->GetAngle());
        Transform& t = partner->transform();
        // The physics knows only x and y, so the depth is read back from the transform and kept.
        t.SetPosition(Vec3(to.x, to.y, t.position().z));
        // Without this the write just made would look like a move by game code at the next sync.
        partner->RecordSynced();
        // Its colliders may have changed by themselves too (a blade grown as it is carried).
        for (Collider* c : partner->_colliders) c->SyncFromTransform();
    };
    for (size_t i = 0; i < moved; ++i) {
        const auto [rb, shift] = _shifted[i];
        for (b2JointEdge* je = rb->_body->GetJointList(); je; je = je->next) {
            // Skips joints that carry no hinge in their user data, so only hinged partners are
            // carried.
            if (!reinterpret_cast<HingeJoint*>(je->joint->GetUserData().pointer)) continue;
            carry(reinterpret_cast<RigidBody*>(je->other->GetUserData().pointer), shift);
        }
        // A hinge not made yet (its first step is still to come) would be made across the gap.
        for (const Ref<HingeJoint>& pending : _pendingJoints) {
            const HingeJoint* h = pending.get();
            // A hinge already made was handled through the joint list above; one with no connected
            // body has no partner to carry.
            if (!h || h->_joint || !h->_hasConnected) continue;
            RigidBody* own = h->attachedRigidbody();
            RigidBody* connected = h->_connected.get();
            if (own == rb) carry(connected, shift);
            else if (connected == rb) carry(own, shift);
        }
    }
}

void PhysicsWorld::SyncBodiesFromTransforms() {
    // Nothing written to any transform since everything was last in step: nothing to look at.
    if (Transform::latestStamp() == _inStepAt) return;
    SyncBodyPoses(nullptr);
    const uint64_t posed = Transform::latestStamp();
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider* c = _colliders[i];
        if (c->_syncedStamp != c->transform().changeStamp()) c->SyncFromTransform();
    }
    // A write during the walk may have come after its collider was looked at: look again next time.
    _inStepAt = Transform::latestStamp() == posed ? posed : UINT64_MAX;
}

// A change to the collision matrix can affect any pair, so all colliders are refiltered. When only
// a layer was set somewhere, the stored filter layer picks out the colliders that really changed.
void PhysicsWorld::RefilterChangedLayers() {
    const bool matrixChanged = Layers::revision() != _layerRevision;
    if (!matrixChanged && GameObject::layerEpoch() == _layersAt) return;  // no layer set anywhere
    _layerRevision = Layers::revision();
    _layersAt = GameObject::layerEpoch();
    for (Collider* c : _colliders)
        if (matrixChanged || c->_filterLayer != c->gameObject().layer()) c->Refilter();
}

void PhysicsWorld::ApplyPendingBuilds() {
    // The size is read again on each turn, so a collider marked dirty during a rebuild is still
    // handled in this pass.
    for (size_t i = 0; i < _dirty.size(); ++i) {
        Collider* c = _dirty[i].get();
        if (!c) continue;
        // Cleared before Rebuild, so a change made during it can list the collider again. A
        // collider that should not exist is left unbuilt and needs a new MarkDirty later.
        c->_dirty = false;
        if (c->ShouldExist()) c->Rebuild();
    }
    _dirty.clear();

    // A hinge leaves the list once it is made, destroyed or inactive. If TryCreate fails it stays
    // and is tried again at the next sync, be it for a step or a query.
    std::erase_if(_pendingJoints, [](const Ref<HingeJoint>& r) {
        HingeJoint* j = r.get();
        return !j || !j->isActiveAndEnabled() || j->TryCreate();
    });
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::PhysicsStep(float step) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!CanEdit() || !(step > 0)) return;
    _lastStep = step;
    // The order matters. Events still queued go out first, so their receivers' changes to
    // transforms reach the solver through the sync. Poses are written back before the new events
    // go out, so listeners see transforms as the step left them. The step index rises before
    // collecting, which uses it to tell fresh contacts from old ones.
    DeliverEvents();
    SyncTransforms();
    _world->Step(step, _config.velocityIterations, _config.positionIterations);
    WriteBackPoses();
    ++_stepIndex;
    CollectContactEvents();
    DeliverEvents();
}

// Copies the solver's results into the transforms in three stages: gather the bodies that moved,
// write them parents first, then record them as synced. Bodies that did not move are left out,
// since writing them would raise the transform stamp and set off needless walks.
void PhysicsWorld::WriteBackPoses() {
    _writeOrder.clear();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        RigidBody* rb = _bodies[i];
        const b2Body* b = rb->_body;
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        if (ToVec(b->GetPosition()) == rb->_syncedPosition && b->GetAngle() == rb->_syncedAngle) continue;
        _writeOrder.emplace_back(Depth(rb->transform()), rb);
    }
    if (_writeOrder.empty()) return;
    // Parents first, so a child's world pose is written after its parent has moved. Insertion
    // sort: stable, no allocation, and the list is nearly always in order already.
    for (size_t i = 1; i < _writeOrder.size(); ++i)
        for (size_t j = i; j > 0 && _writeOrder[j - 1].first > _writeOrder[j].first; --j)
            std::swap(_writeOrder[j - 1], _writeOrder[j]);
    for (const auto& [depth, rb] : _writeOrder) {
        Transform& t = rb->transform();
        const b2Body* b = rb->_body;
        const Vec2 p = ToVec(b->GetPosition());
        if (p != rb->_syncedPosition) t.SetPosition(Vec3(p.x, p.y, t.position().z));
        if (b->GetAngle() != rb->_syncedAngle) {
            // Turn about z only, so any tilt about the other axes stays.
            const float turn = AngleDelta(b->GetAngle(), BodyPose::Of(t).angle);
            t.SetRotation(glm::angleAxis(turn, Vec3(0, 0, 1)) * t.rotation());
        }
    }
    // Recorded in a loop of its own, once all poses are written, because moving one transform can
    // change the stamp of another below it.
    for (const auto& entry : _writeOrder) entry.second->RecordSynced();
    // Colliders moved along with their body or composite, so their stamps are recorded as well;
    // otherwise the next sync would take that motion for a change made by code.
    for (Collider* c : _colliders)
        if (c->_rigidBody || c->_composite) c->RecordSynced();
    // Everything was in step before the solver ran, and what it moved is recorded now.
    if (_inStepAt != UINT64_MAX) _inStepAt = Transform::latestStamp();
}

// ---------------------------------------------------------------------------------------------
// Contact and trigger events

void PhysicsWorld::CollectContactEvents() {
    // Polls the contacts after the step and compares them with the pairs known before. A new key
    // gives Enter, a known one Stay, and a pair not seen in this step ends. The world is unlocked
    // by the time listeners hear of it, so they may change bodies.
    const uint64_t step = _stepIndex;
    for (b2Contact* contact = _world->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching()) continue;
        const b2Fixture* fa = contact->GetFixtureA();
        const b2Fixture* fb = contact->GetFixtureB();
        const bool trigger = fa->IsSensor() || fb->IsSensor();
        // A pair skipped here is not marked as seen, so if it was touching before, it ends below
        // and reports an exit.
        if (!trigger && !contact->IsEnabled()) continue;  // held off by a one-way platform
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        if (!ca || !cb || ca == cb) continue;
        const uint64_t key = PairKey(ca->_id, cb->_id);
        PairEvent kind = PairEvent::Stay;
        // The position offered is the one push_back is about to fill, which keeps index and vector
        // in agreement. For a known key the stored position comes back instead.
        auto [slot, inserted] = _pairIndex.TryEmplace(key, _pairs.size());
        if (inserted) {
            PairRecord rec;
            rec.a = ca->_id < cb->_id ? ca : cb;
            rec.b = ca->_id < cb->_id ? cb : ca;
            rec.key = key;
            rec.trigger = trigger;
            _pairs.push_back(std::move(rec));
            kind = PairEvent::Enter;
        }
        PairRecord& pair = _pairs[*slot];
        // Two fixtures of one crate resting on the same floor collider give two contacts with one
        // key. The first makes the event and the second stops here, so contact points come from
        // the first alone.
        if (!inserted && pair.seen == step) continue;  // another fixture pair of the same colliders
        // Marked before anyone is asked to listen, so an unheard pair stays on record. A listener
        // added in the middle of a contact then gets Stay and not a late Enter.
        pair.seen = step;
        if (!Heard(*ca, pair.trigger) && !Heard(*cb, pair.trigger)) continue;  // nobody listens

        PendingEvent& e = _events.emplace_back();
        e.kind = kind;
        e.trigger = pair.trigger;
        e.a = pair.a;
        e.b = pair.b;
        // Box2D orders the fixtures its own way, the record by id. If fixture A belongs to
        // collider 9 and B to collider 4, the record's `a` is 4, so bodies and normal are swapped
        // to run from 4 to 9.
        const bool flipped = pair.a.get() != ca;
        const b2Body* ba = (flipped ? fb : fa)->GetBody();
        const b2Body* bb = (flipped ? fa : fb)->GetBody();
        if (!pair.trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            const int count = std::min(contact->GetManifold()->pointCount, 2);
            const Vec2 n = flipped ? -ToVec(wm.normal) : ToVec(wm.normal);
            for (int i = 0; i < count; ++i)
                e.points[static_cast<size_t>(i)] = {ToVec(wm.points[i]), n, wm.separations[i]};
            e.count = count;
            // Velocities are taken at the contact point, so the spin of a body counts too. With no
            // point to use, the centre of the second body stands in.
            const b2Vec2 at = count > 0 ? wm.points[0] : bb->GetWorldCenter();
            e.velocityA = ToVec(ba->GetLinearVelocityFromWorldPoint(at));
            e.velocityB = ToVec(bb->GetLinearVelocityFromWorldPoint(at));
        }
    }
    // Runs backwards because EndPair fills the gap with the last record, and from this end that
    // record has already been checked.
    for (size_t i = _pairs.size(); i-- > 0;)
        if (_pairs[i].seen != step) EndPair(i, _pairs[i].a && _pairs[i].b);
}

// Tells whether anyone listens on this collider and refreshes its listener lists on the way. They
// are rebuilt only when the component epoch or the collider's body has changed, so Deliver calls
// this for the refresh alone.
bool PhysicsWorld::Heard(Collider& c, bool trigger) {
    if (c._heardAt != GameObject::componentEpoch() || c._heardBody != c._rigidBody) {
        c._heardAt = GameObject::componentEpoch();
        c._heardBody = c._rigidBody;
        _triggerScratch.clear();
        c.gameObject().GetComponents(_triggerScratch);
        c._triggersHeard = !_triggerScratch.empty();
        c._triggerListeners.clear();
        // The cast from the interface to its component gives a reference that can be checked for
        // life before the raw listener pointer is used. A listener that is no component yields
        // null and is not called.
        for (ITriggerListener* l : _triggerScratch) c._triggerListeners.emplace_back(dynamic_cast<Component*>(l), l);
        _collisionScratch.clear();
        c.gameObject().GetComponents(_collisionScratch);
        // Collisions are also heard on the body's object when the collider sits on another one,
        // such as a child. Trigger listeners are taken from the collider's own object only.
        if (const RigidBody* rb = c._rigidBody; rb && &rb->gameObject() != &c.gameObject())
            rb->gameObject().GetComponents(_collisionScratch);
        c._collisionsHeard = !_collisionScratch.empty();
        c._collisionListeners.clear();
        for (ICollisionListener* l : _collisionScratch) c._collisionListeners.emplace_back(dynamic_cast<Component*>(l), l);
    }
    return trigger ? c._triggersHeard : c._collisionsHeard;
}

void PhysicsWorld::EndPair(size_t i, bool reportExit) {
    PairRecord& gone = _pairs[i];
    Collider* a = gone.a.get();
    Collider* b = gone.b.get();
    // An exit nobody hears, or with a side gone (delivered to nobody), is not queued.
    if (reportExit && (!a || !b || (!Heard(*a, gone.trigger) && !Heard(*b, gone.trigger)))) reportExit = false;
    if (reportExit) {
        PendingEvent& e = _events.emplace_back();
        e.kind = PairEvent::Exit;
        e.trigger = gone.trigger;
        e.a = gone.a;
        e.b = gone.b;
    }
    // Must come before the move below: `gone` refers to slot i, which then holds another record
    // with another key.
    _pairIndex.Erase(gone.key);
    // The last record fills the gap and its index entry follows. When slot 1 of 4 ends, the record
    // from slot 3 moves to 1 and its key now maps to 1.
    if (i != _pairs.size() - 1) {
        _pairs[i] = std::move(_pairs.back());
        *_pairIndex.Find(_pairs[i].key) = i;
    }
    _pairs.pop_back();
}

// Ends the collider's pairs at once instead of at the next step, while it can still be named in
// the exit events. Called from within a listener, the delivery returns immediately and the loop
// already running sends the exits.
void PhysicsWorld::EndPairsOf(const Collider& collider) {
    for (size_t i = _pairs.size(); i-- > 0;)
        if (_pairs[i].a.get() == &collider || _pairs[i].b.get() == &collider) EndPair(i, true);
    DeliverEvents();
}

void PhysicsWorld::DeliverEvents() {
    // A nested call leaves the queue to the outer loop, which reads the size again on each turn
    // and so reaches events appended meanwhile. Events therefore go out in the order they were
    // queued.
    if (_dispatching || _events.empty()) return;
    _dispatching = true;
    // Receivers may end pairs (switching colliders off), which appends to the queue being walked.
    for (size_t i = 0; i < _events.size(); ++i) {
        // Taken out of the queue first, because a receiver that ends pairs can make the vector
        // grow and would leave a reference into it dangling.
        PendingEvent e = std::move(_events[i]);
        Deliver(e);
    }
    _events.clear();
    _dispatching = false;
}

// Gives one event to the listeners of `a`, then to those of `b`, each seeing the other collider as
// its partner. Once either collider is gone, nobody further is told.
void PhysicsWorld::Deliver(PendingEvent& e) {
    for (int side = 0; side < 2; ++side) {
        const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
        const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
        Collider* self = selfRef.get();
        if (!self || !otherRef) return;

        // Looked up once per change of anyone's components, not per event.
        Heard(*self, e.trigger);
        // The list is copied because a receiver may add or remove components, and a nested Heard
        // would then rebuild the collider's own list while it is being walked.
        if (e.trigger) _triggerReceivers = self->_triggerListeners;
        else _collisionReceivers = self->_collisionListeners;
        if (e.trigger ? _triggerReceivers.empty() : _collisionReceivers.empty()) continue;

        Collision collision;
        if (!e.trigger) {
            Collider* other = otherRef.get();
            collision.collider = otherRef;
            collision.rigidBody = other->_rigidBody;
            collision.otherCollider = selfRef;
            // The other side's velocity as seen from the receiver: one at rest, hit by a body
            // falling at (0, -5), gets (0, -5).
            collision.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            collision.contactCount = e.count;
            for (int i = 0; i < e.count; ++i) {
                ContactPoint cp = e.points[static_cast<size_t>(i)];
                // The stored normals run from a to b, which already points towards the receiver
                // when that is b. Only for a are they reversed.
                if (side == 0) cp.normal = -cp.normal;  // towards the receiver
                collision.contacts[static_cast<size_t>(i)] = cp;
            }
        }
        const size_t receivers = e.trigger ? _triggerReceivers.size() : _collisionReceivers.size();
        for (size_t r = 0; r < receivers; ++r) {
            // Looked up again for each receiver, since the one before may have destroyed the other
            // collider.
            Collider* other = otherRef.get();
            if (!other) return;
            if (e.trigger) {
                const auto& [c, l] = _triggerReceivers[r];
                if (!Receives(c.get())) continue;
                if (e.kind == PairEvent::Enter) l->OnTriggerEnter(*other);
                else if (e.kind == PairEvent::Stay) l->OnTriggerStay(*other);
                else l->OnTriggerExit(*other);
            } else {
                const auto& [c, l] = _collisionReceivers[r];
                if (!Receives(c.get())) continue;
                if (e.kind == PairEvent::Enter) l->OnCollisionEnter(collision);
                else if (e.kind == PairEvent::Stay) l->OnCollisionStay(collision);
                else l->OnCollisionExit(collision);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Casts and overlaps

template <class Cb>
void PhysicsWorld::QueryCandidates(Vec2 lo, Vec2 hi, uint32_t layerMask, Cb&& cb) {
    // Finds fixtures by their bounding boxes only, and Box2D keeps those slightly enlarged, so
    // callers must still test the real shape. Sensors are left out, which keeps triggers out of
    // the casts. Returning true lets the search go on.
    struct Query final : b2QueryCallback {
        Cb* cb;
        uint32_t mask;
        bool ReportFixture(b2Fixture* f) override {
            const Collider* c = ColliderOf(f);
            if (c && !f->IsSensor() && InMask(*c, mask)) (*cb)(f);
            return true;
        }
    } query;
    query.cb = &cb;
    query.mask = layerMask;
    b2AABB box;
    box.lowerBound = ToB2(lo);
    box.upperBound = ToB2(hi);
    _world->QueryAABB(&query, box);
}

namespace {

// Expects a fixture that has a collider; the queries and the ray callback have sorted out the
// others before this is called.
RaycastHit MakeHit(const b2Fixture& f, Vec2 point, Vec2 normal, float distance) {
    RaycastHit hit;
    Collider* c = ColliderOf(&f);
    hit.collider = c;
    hit.rigidBody = c->attachedRigidbody();
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    return hit;
}

// A zero vector stays zero instead of becoming NaN, and the casts read that as having no
// direction.
Vec2 Normalized(Vec2 v) {
    const float len = glm::length(v);
    return len > 0 ? v / len : Vec2(0, 0);
}

// Keeps the nearest hit of each collider; ties go to the smaller collider id.
void KeepNearest(std::vector<RaycastHit>& hits, RaycastHit&& hit) {
    for (RaycastHit& h : hits)
        if (h.collider == hit.collider) {
            if (hit.distance < h.distance) h = std::move(hit);
            return;
        }
    hits.push_back(std::move(hit));
}

void SortHits(std::vector<RaycastHit>& hits) {
    // The id settles equal distances, so the order of hits does not depend on the order in which
    // Box2D reports fixtures.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->colliderId() < y.collider->colliderId();
    });
}

}  // namespace

// Tests the origin first, since Box2D's ray cast does not report a shape the ray starts inside.
// Such a hit has distance 0 and a normal against the ray, and the smallest collider id wins. Only
// when there is none is the ray cast.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    SyncForQuery();
    const Vec2 dir = Normalized(direction);
    const b2Vec2 o = ToB2(origin);

    std::optional<RaycastHit> inside;
    const Vec2 pad(b2_linearSlop);
    QueryCandidates(origin - pad, origin + pad, layerMask, [&](b2Fixture* f) {
        if (!f->TestPoint(o)) return;
        if (!inside || ColliderOf(f)->colliderId() < inside->collider->colliderId())
            inside = MakeHit(*f, origin, -dir, 0);
    });
    // Box2D asserts on a ray of no length, so a zero direction or a distance that is zero,
    // negative or NaN ends here with whatever the point test found.
    if (inside || dir == Vec2(0, 0) || !(distance > 0)) return inside;

    struct Ray final : b2RayCastCallback {
        uint32_t mask = 0;
        const b2Fixture* fixture = nullptr;
        b2Vec2 point{0, 0}, normal{0, 0};
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            const Collider* c = ColliderOf(f);
            // Returning -1 makes Box2D ignore this fixture and carry on with the ray unchanged.
            if (!c || f->IsSensor() || !InMask(*c, mask)) return -1;
            fixture = f;
            point = p;
            normal = n;
            fraction = frac;
            // Cuts the ray at this hit, so later reports can only be nearer and the last one
            // stored is the nearest. After hits at 0.8 and then 0.3 of a ray 10 long, the distance
            // is 3.
            return frac;
        }
    } ray;
    ray.mask = layerMask;
    _world->RayCast(&ray, o, ToB2(origin + dir * distance));
    if (!ray.fixture) return std::nullopt;
    return MakeHit(*ray.fixture, ToVec(ray.point), ToVec(ray.normal), ray.fraction * distance);
}

void PhysicsWorld::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask,
                                 std::vector<RaycastHit>& hits) {
    // Emptied first, so a buffer the caller reuses does not bring old hits along.
    hits.clear();
    SyncForQuery();
    const Vec2 dir = Normalized(direction);
    const float travel = dir == Vec2(0, 0) || !(distance > 0) ? 0.0f : distance;
    const Vec2 end = origin + dir * travel;
    b2CircleShape circle;
    circle.m_radius = std::max(radius, 0.0f);
    b2Transform at;
    at.Set(ToB2(origin), 0);

    // The box spans the whole path of the circle: radius 0.5 going 4 to the right from (0, 0)
    // covers (-0.5, -0.5) to (4.5, 0.5).
    QueryCandidates(glm::min(origin, end) - Vec2(circle.m_radius), glm::max(origin, end) + Vec2(circle.m_radius),
                    layerMask, [&](b2Fixture* f) {
                        const b2Transform& xf = f->GetBody()->GetTransform();
                        // A shape already touching the circle at the start counts as a hit at
                        // distance 0. Child 0 is the whole shape for circles, polygons and edges;
                        // a chain shape would need each of its children tested.
                        if (b2TestOverlap(f->GetShape(), 0, &circle, 0, xf, at)) {
                            KeepNearest(hits, MakeHit(*f, origin, -dir, 0));
                            return;
                        }
                        if (travel == 0) return;
                        b2ShapeCastInput in;
                        in.proxyA.Set(f->GetShape(), 0);
                        in.proxyB.Set(&circle, 0);
                        in.transformA = xf;
                        in.transformB = at;
                        // Only the circle moves and the fixture is held still, so lambda is the
                        // share of `travel` covered at the touch: 0.25 of a travel of 4 is a
                        // distance of 1.
                        in.translationB = ToB2(dir * travel);
                        b2ShapeCastOutput out;
                        if (!b2ShapeCast(&out, &in) || out.lambda > 1) return;
                        const float d = out.lambda * travel;
                        Vec2 n = Normalized(ToVec(out.normal));
                        // Without a usable normal from Box2D the hit is taken as head-on.
                        if (n == Vec2(0, 0)) n = -dir;
                        if (glm::dot(n, dir) > 0) n = -n;  // face the cast
                        const Vec2 centre = origin + dir * d;
                        // The point lies on the circle's rim: a centre at (3, 0) with radius 0.5
                        // and normal (-1, 0) gives (3.5, 0).
                        KeepNearest(hits, MakeHit(*f, centre - n * circle.m_radius, n, d));
                    });
    SortHits(hits);
}

std::vector<RaycastHit> PhysicsWorld::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                    uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    CircleCastAll(origin, radius, direction, distance, layerMask, hits);
    return hits;
}

// Collects all hits in a buffer kept between calls and returns a copy of the first, which the sort
// has made the nearest.
std::optional<RaycastHit> PhysicsWorld::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   uint32_t layerMask) {
    CircleCastAll(origin, radius, direction, distance, layerMask, _castScratch);
    if (_castScratch.empty()) return std::nullopt;
    return _castScratch.front();
}

// ---------------------------------------------------------------------------------------------
// Debug geometry and the state hash

const DebugGeometry& PhysicsWorld::CollectDebugGeometry() {
    _debug.Clear();
    constexpr DebugColor kStatic{90, 200, 90, 255}, kDynamic{230, 200, 80, 255}, kKinematic{90, 150, 230, 255},
        kTrigger{200, 90, 220, 255}, kOneWay{240, 140, 40, 255}, kDisabled{128, 128, 128, 255},
        kJoint{80, 220, 220, 255}, kContact{240, 60, 60, 255};
    for (const b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
        const b2Transform& xf = b->GetTransform();
        DebugColor bodyColor = b->GetType() == b2_dynamicBody     ? kDynamic
                               : b->GetType() == b2_kinematicBody ? kKinematic
                                                                  : kStatic;
        // Later choices override earlier ones: a disabled body turns grey whatever its type, but
        // its sensors and one-way fixtures still show their own colours.
        if (!b->IsEnabled()) bodyColor = kDisabled;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const Collider* c = ColliderOf(f);
            DebugColor color = bodyColor;
            if (f->IsSensor()) color = kTrigger;
            else if (c && c->usesOneWayEffector()) color = kOneWay;
            const b2Shape* s = f->GetShape();
            if (s->GetType() == b2Shape::e_circle) {
                const auto* circle = static_cast<const b2CircleShape*>(s);
                const Vec2 centre = ToVec(b2Mul(xf, circle->m_p));
                _debug.circles.push_back({centre, circle->m_radius, color});
                // Only the rotation is applied, since the spoke is an offset from the centre and
                // not a place in the world.
                const Vec2 spoke = ToVec(b2Mul(xf.q, b2Vec2(circle->m_radius, 0)));
                _debug.segments.push_back({centre, centre + spoke, color});  // shows the turn
            } else if (s->GetType() == b2Shape::e_polygon) {
                const auto* poly = static_cast<const b2PolygonShape*>(s);
                // The remainder closes the outline: with 4 vertices the last side runs from 3 back
                // to 0.
                for (int i = 0; i < poly->m_count; ++i)
                    _debug.segments.push_back({ToVec(b2Mul(xf, poly->m_vertices[i])),
                                               ToVec(b2Mul(xf, poly->m_vertices[(i + 1) % poly->m_count])), color});
            } else if (s->GetType() == b2Shape::e_edge) {
                const auto* edge = static_cast<const b2EdgeShape*>(s);
                _debug.segments.push_back({ToVec(b2Mul(xf, edge->m_vertex1)), ToVec(b2Mul(xf, edge->m_vertex2)), color});
            }
        }
    }
    for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext()) {
        const Vec2 anchorA = ToVec(j->GetAnchorA()), anchorB = ToVec(j->GetAnchorB());
        _debug.segments.push_back({ToVec(j->GetBodyA()->GetPosition()), anchorA, kJoint});
        _debug.segments.push_back({anchorB, ToVec(j->GetBodyB()->GetPosition()), kJoint});
        _debug.circles.push_back({anchorA, 0.05f, kJoint});
    }
    for (b2Contact* c = _world->GetContactList(); c; c = c->GetNext()) {
        // Shows only contacts that push: one-way contacts held off and sensor overlaps have no
        // marker.
        if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        for (int i = 0; i < c->GetManifold()->pointCount; ++i) {
            const Vec2 p = ToVec(wm.points[i]);
            _debug.circles.push_back({p, 0.04f, kContact});
            _debug.segments.push_back({p, p + ToVec(wm.normal) * 0.25f, kContact});
        }
    }
    return _debug;
}

uint64_t PhysicsWorld::StateHash() const {
    // Every body, static ones too (code may move them), a word at a time: it runs every frame
    // of a recorded run.
    uint64_t h = 0xcbf29ce484222325ULL;
    // Each word is mixed into the result of those before it, so the order counts: the same bodies
    // listed in another order give another hash. The shift brings high bits down to where the next
    // multiplication can spread them.
    auto mix = [&h](uint64_t word) {
        h ^= word;
        h *= 0x100000001b3ULL;
        h ^= h >> 29;
    };
    // Packs two floats into a word by their bits, not their values, so even the smallest
    // difference shows, and 0.0 and -0.0 count as different.
    auto bits = [](float a, float b) {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return static_cast<uint64_t>(x) << 32 | y;
    };
    // Six floats per body fill three words, which is why the angle shares one with v.x. A new
    // field would have to keep this pairing, and would change all hashes recorded before.
    for (const b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
        const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
        mix(bits(p.x, p.y));
        mix(bits(b->GetAngle(), v.x));
        mix(bits(v.y, b->GetAngularVelocity()));
    }
    // With the step count mixed in, two equal poses at different steps do not pass for the same
    // state.
    mix(_stepIndex);
    return h;
}

}  // namespace hk
