/*
 * Ties a component to one Box2D body, from creation through enabling and disabling to destruction.
 * Settings live in the component's fields as well as in the body: the fields fill the definition
 * when the body is first made, and setters then write to both. Velocity, pose and centre of mass
 * are read from the body while it exists and from fields or the transform otherwise. Moves made by
 * code travel from transform to body, with a change stamp telling whether there is anything to
 * carry over. Box2D recomputes mass from the fixtures on several changes, so explicit mass and
 * centre are put back after those.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/body_pose.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_values.h"
#include "platform/physics/physics_world.h"

#include <fmt/format.h>
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace hk {

namespace {

b2BodyType ToBox2d(BodyType t) {
    switch (t) {
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

}  // namespace

// The world is looked up only here, so a body created without one never gets a Box2D body. The
// warning flag is shared by all bodies, so it is logged once.
void RigidBody::OnCreate() {
    if (_levelMass > 0) _explicitMass = _levelMass;
    _world = PhysicsWorld::Find();
    if (!_world) {
        static bool warned = false;
        if (!warned) Log::Warning("physics: no physics world; body \"{}\" and later ones stay out of it", gameObject().name());
        warned = true;
    }
}

// The first enabling creates the Box2D body from the stored fields; later ones switch the same
// body back on. Either way the colliders are only marked here, so their shapes are built later by
// the world.
void RigidBody::OnEnable() {
    if (!_world) return;
    if (!_body) {
        const BodyPose pose = UsablePose(*this);
        b2BodyDef def;
        def.type = ToBox2d(_type);
        def.position.Set(pose.position.x, pose.position.y);
        def.angle = pose.angle;
        def.linearVelocity.Set(_velocity.x, _velocity.y);
        // Angles in the fields are degrees, while Box2D works in radians: 180 degrees per second
        // goes in as about 3.14.
        def.angularVelocity = glm::radians(_angularVelocity);
        def.linearDamping = _linearDrag;
        def.angularDamping = _angularDrag;
        def.gravityScale = _gravityScale;
        def.fixedRotation = _freezeRotation;
        def.allowSleep = false;
        // Lets code that holds only the b2Body get back to this component, so the pointer has to
        // stay valid as long as the body lives.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        _body = _world->box2d().CreateBody(&def);
        _world->AddBody(*this);
        // Remembers the starting pose as already synced; otherwise the first sync would examine
        // the spawn position as if it were a move.
        RecordSynced();
    } else {
        _body->SetEnabled(true);
        _syncedStamp = 0;  // a move made while inactive is a teleport
        _world->SyncBodyPoses(this);
    }
    MarkSubtreeCollidersDirty();
}

// The Box2D body is switched off but kept, so its velocities and joints are still there when
// OnEnable turns it back on.
void RigidBody::OnDisable() {
    if (!_world || !_body) return;
    DetachAllColliders();
    _velocity = velocity();
    _body->SetEnabled(false);
}

// Colliders go first, while the body is still valid, because DestroyBody also frees every fixture
// on it. Clearing the pointer afterwards sends the getters back to the stored fields.
void RigidBody::OnDestroy() {
    if (!_world || !_body) return;
    DetachAllColliders();
    _world->RemoveBody(*this);
    _world->box2d().DestroyBody(_body);  // its joints say goodbye through the world
    _body = nullptr;
}

void RigidBody::DetachAllColliders() {
    // Colliders below may still be enabled (only this body went): they fall back to static.
    while (!_colliders.empty()) {
        // The loop relies on Detach taking the collider out of the list; one that stayed would be
        // met forever. Working from the back avoids shifting the rest.
        Collider* c = _colliders.back();
        c->Detach(true);
        if (c->ShouldExist()) _world->MarkDirty(*c);
    }
}

void RigidBody::MarkSubtreeCollidersDirty() {
    // The buffer is shared by all bodies on the thread, so a nested call during the loop would
    // clear the list being walked.
    static thread_local std::vector<Collider*> colliders;  // kept: a revived entity allocates nothing
    colliders.clear();
    gameObject().GetComponentsInChildren(colliders, false);
    for (Collider* c : colliders)
        if (c->ShouldExist()) _world->MarkDirty(*c);
}

void RigidBody::AttachCollider(Collider& c) {
    // Attaching twice leaves one entry, so a rebuild may call this freely.
    if (std::find(_colliders.begin(), _colliders.end(), &c) == _colliders.end()) _colliders.push_back(&c);
}

void RigidBody::DetachCollider(Collider& c) {
    _colliders.erase(std::remove(_colliders.begin(), _colliders.end(), &c), _colliders.end());
}

void RigidBody::SetBodyType(BodyType type) {
    _type = type;
    if (!_body) return;
    _body->SetType(ToBox2d(type));
    // Box2D's SetType recomputes mass from the fixtures, which drops an explicit mass or centre.
    ApplyMassOverrides();
}

Vec2 RigidBody::velocity() const {
    if (!_body) return _velocity;
    const b2Vec2 v = _body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::SetVelocity(Vec2 velocity) {
    if (!IsFinite(velocity)) return RefusePhysicsValue(*this, "SetVelocity", fmt::format("{}, {}", velocity.x, velocity.y));
    _velocity = velocity;
    if (_body) _body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float RigidBody::angularVelocity() const {
    return _body ? glm::degrees(_body->GetAngularVelocity()) : _angularVelocity;
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
    if (!IsFinite(degreesPerSecond)) return RefusePhysicsValue(*this, "SetAngularVelocity", fmt::format("{}", degreesPerSecond));
    _angularVelocity = degreesPerSecond;
    if (_body) _body->SetAngularVelocity(glm::radians(degreesPerSecond));
}

float RigidBody::mass() const {
    // Box2D gives non-dynamic bodies no mass, so for those the explicit value is reported: a
    // kinematic body set to 5 kg returns 5, and one never set returns 0.
    if (_body && _type == BodyType::Dynamic) return _body->GetMass();
    return _explicitMass.value_or(0.0f);
}

void RigidBody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused too; the second test catches
    // infinity.
    if (!(mass > 0) || !IsFinite(mass)) {
        Log::Warning("body \"{}\": mass {} must be positive, kept {}", gameObject().name(), mass, this->mass());
        return;
    }
    _explicitMass = mass;
    ApplyMassOverrides();
}

Vec2 RigidBody::centerOfMass() const {
    if (_body) {
        const b2Vec2 c = _body->GetLocalCenter();
        return {c.x, c.y};
    }
    return _explicitCenter.value_or(Vec2(0, 0));
}

void RigidBody::SetCenterOfMass(Vec2 local) {
    if (!IsFinite(local)) return RefusePhysicsValue(*this, "SetCenterOfMass", fmt::format("{}, {}", local.x, local.y));
    _explicitCenter = local;
    ApplyMassOverrides();
}

Vec2 RigidBody::worldCenterOfMass() const {
    if (!_body) return position();
    const b2Vec2 c = _body->GetWorldCenter();
    return {c.x, c.y};
}

void RigidBody::ResetMassFromColliders() {
    _explicitMass.reset();
    _explicitCenter.reset();
    if (_body) _body->ResetMassData();
}

// Starts again from the fixtures' mass data each time, so repeated calls do not scale the inertia
// twice. With neither override set, Box2D's own figures stand.
void RigidBody::ApplyMassOverrides() {
    if (!_body || _type != BodyType::Dynamic || (!_explicitMass && !_explicitCenter)) return;
    _body->ResetMassData();
    b2MassData shapes;
    _body->GetMassData(&shapes);
    // Inertia about the shapes' own centre, scaled with the mass as if the density changed.
    const float aboutCentre = shapes.I - shapes.mass * b2Dot(shapes.center, shapes.center);
    b2MassData wanted;
    wanted.mass = _explicitMass.value_or(shapes.mass);
    wanted.center = _explicitCenter ? b2Vec2(_explicitCenter->x, _explicitCenter->y) : shapes.center;
    // Example: a 1 kg unit square has inertia 1/6 about its centre. With mass 3 that scales to
    // 0.5, and with the centre at (1, 0) the next step adds 3 × 1², giving 3.5 about the body's
    // origin, which is the reference SetMassData expects.
    const float scaled = shapes.mass > 0 ? aboutCentre * (wanted.mass / shapes.mass) : 0.0f;
    // Without shapes there is no inertia; Box2D then keeps the body from turning.
    wanted.I = scaled > 1e-7f ? scaled + wanted.mass * b2Dot(wanted.center, wanted.center) : 0.0f;
    // Box2D subtracts m·d² again in floats; a centre far out beside the inertia would leave none.
    if (wanted.I - wanted.mass * b2Dot(wanted.center, wanted.center) <= wanted.I * 1e-5f) wanted.I = 0.0f;
    _body->SetMassData(&wanted);
}

void RigidBody::SetGravityScale(float scale) {
    if (!IsFinite(scale)) return RefusePhysicsValue(*this, "SetGravityScale", fmt::format("{}", scale));
    _gravityScale = scale;
    if (_body) _body->SetGravityScale(scale);
}

void RigidBody::SetLinearDrag(float drag) {
    if (!NonNegative(*this, "SetLinearDrag", drag, drag)) return;
    _linearDrag = drag;
    if (_body) _body->SetLinearDamping(drag);
}

void RigidBody::SetAngularDrag(float drag) {
    if (!NonNegative(*this, "SetAngularDrag", drag, drag)) return;
    _angularDrag = drag;
    if (_body) _body->SetAngularDamping(drag);
}

void RigidBody::SetFreezeRotation(bool freeze) {
    _freezeRotation = freeze;
    if (!_body) return;
    // This also makes Box2D recompute the mass data, hence the overrides again afterwards.
    _body->SetFixedRotation(freeze);
    ApplyMassOverrides();
}

void RigidBody::AddForce(Vec2 force) {
    if (!IsFinite(force)) return RefusePhysicsValue(*this, "AddForce", fmt::format("{}, {}", force.x, force.y));
    // Box2D accumulates the force until the next step and ignores it for bodies that are not
    // dynamic.
    if (_body) _body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void RigidBody::AddForceAtPosition(Vec2 force, Vec2 point) {
    if (!IsFinite(force) || !IsFinite(point))
        return RefusePhysicsValue(*this, "AddForceAtPosition",
                                  fmt::format("{}, {}; {}, {}", force.x, force.y, point.x, point.y));
    if (_body) _body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
}

void RigidBody::AddTorque(float torque) {
    if (!IsFinite(torque)) return RefusePhysicsValue(*this, "AddTorque", fmt::format("{}", torque));
    if (_body) _body->ApplyTorque(torque, true);
}

void RigidBody::AddImpulse(Vec2 impulse) {
    if (!IsFinite(impulse)) return RefusePhysicsValue(*this, "AddImpulse", fmt::format("{}, {}", impulse.x, impulse.y));
    // A body made this frame has no shapes, and so no mass, until the world builds them: build
    // them now, or the push of a freshly spawned body would be lost.
    if (_body && !_body->GetFixtureList() && _world) _world->SyncBody(*this);
    // Changes the velocity at once by impulse over mass: (4, 0) on a 2 kg body adds (2, 0).
    if (_body) _body->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
}

Vec2 RigidBody::position() const {
    if (!_body) {
        const Vec3 p = transform().position();
        return {p.x, p.y};
    }
    const b2Vec2 p = _body->GetPosition();
    return {p.x, p.y};
}

float RigidBody::rotation() const {
    return _body ? glm::degrees(_body->GetAngle()) : glm::degrees(BodyPose::Of(transform()).angle);
}

// Needs an existing Box2D body. An unchanged stamp makes the call cheap, so it can run for every
// body on each sync.
Vec2 RigidBody::SyncFromTransform() {
    const uint64_t stamp = transform().changeStamp();
    if (stamp == _syncedStamp) return {0, 0};
    BodyPose pose = BodyPose::Of(transform());
    if (!pose.finite()) {
        RefusePhysicsValue(*this, "a move to", fmt::format("{}, {}, angle {}", pose.position.x, pose.position.y, pose.angle));
        // Recording the refused pose's stamp keeps the same bad move from being reported again at
        // the next sync; the body stays where it was.
        RecordSynced();
        return {0, 0};
    }
    // Reading the angle back from the rotation is not exact; a position-only write keeps it.
    if (std::fabs(AngleDelta(_body->GetAngle(), pose.angle)) < kAngleNoise) pose.angle = _body->GetAngle();
    const b2Vec2 p = _body->GetPosition();
    // A body at (2, 1) whose transform now says (5, 1) gives (3, 0), which the caller can use to
    // carry hinged partners along. A pure rotation still moves the body below but returns zero.
    const Vec2 shift = pose.position - Vec2(p.x, p.y);
    if (shift != Vec2(0, 0) || pose.angle != _body->GetAngle())
        _body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.angle);
    RecordSynced();
    return shift;
}

// Call it after the body's pose is final: position and angle are read from the body, the stamp
// from the transform, and together they mark the two as agreeing.
void RigidBody::RecordSynced() {
    _syncedStamp = transform().changeStamp();
    if (!_body) return;
    const b2Vec2 p = _body->GetPosition();
    _syncedPosition = {p.x, p.y};
    _syncedAngle = _body->GetAngle();
}

}  // namespace hk
