/*
 * Keeps a collider's Box2D fixtures in step with its component. Changes to the shape, trigger flag
 * or density only mark it dirty in the PhysicsWorld, while friction and bounciness go straight to
 * the live fixtures. Rebuild gives the shape one of three homes: a CompositeCollider, the body of
 * a RigidBody, or a static body the collider owns. Detach undoes whichever it was.
 * SyncFromTransform follows the object's moves and asks for a rebuild only when the shape's frame
 * within its body has changed.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/body_pose.h"
#include "platform/physics/composite_collider.h"
#include "platform/physics/one_way_effector.h"
#include "platform/physics/physics_values.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/shape_builder.h"

#include <fmt/format.h>
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hk {

namespace {

// Widens lo and hi to take in one fixture's outline in world space. The caller starts with an
// inverted box, so the first point sets both corners.
void ExtendBounds(const b2Fixture& f, const b2Transform& xf, Vec2& lo, Vec2& hi) {
    auto add = [&](b2Vec2 p, float r) {
        lo = glm::min(lo, Vec2(p.x - r, p.y - r));
        hi = glm::max(hi, Vec2(p.x + r, p.y + r));
    };
    const b2Shape* s = f.GetShape();
    switch (s->GetType()) {
        case b2Shape::e_circle: {
            const auto* c = static_cast<const b2CircleShape*>(s);
            add(b2Mul(xf, c->m_p), c->m_radius);
            break;
        }
        case b2Shape::e_polygon: {
            const auto* p = static_cast<const b2PolygonShape*>(s);
            // Box2D's standard skin is left out (the outline as given); a rounding is part of it.
            const float rounding = p->m_radius > b2_polygonRadius * 1.5f ? p->m_radius : 0;
            for (int i = 0; i < p->m_count; ++i) add(b2Mul(xf, p->m_vertices[i]), rounding);
            break;
        }
        case b2Shape::e_edge: {
            const auto* e = static_cast<const b2EdgeShape*>(s);
            add(b2Mul(xf, e->m_vertex1), 0);
            add(b2Mul(xf, e->m_vertex2), 0);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void Collider::SetOffset(Vec2 offset) {
    if (!IsFinite(offset)) return RefusePhysicsValue(*this, "SetOffset", fmt::format("{}, {}", offset.x, offset.y));
    _offset = offset;
    MarkShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    // The flag reaches Box2D as isSensor when Rebuild makes the fixtures anew.
    _isTrigger = trigger;
    MarkShapeChanged();
}

void Collider::SetFriction(float friction) {
    if (!NonNegative(*this, "SetFriction", friction, friction)) return;
    _friction = friction;
    for (b2Fixture* f : _fixtures) {
        f->SetFriction(friction);
        // A contact mixes the friction when it begins: those already touching take the new one too.
        for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next)
            if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) e->contact->ResetFriction();
    }
}

void Collider::SetBounciness(float bounciness) {
    if (!IsFinite(bounciness)) return RefusePhysicsValue(*this, "SetBounciness", fmt::format("{}", bounciness));
    _bounciness = bounciness;
    for (b2Fixture* f : _fixtures) f->SetRestitution(bounciness);
}

void Collider::SetDensity(float density) {
    if (!NonNegative(*this, "SetDensity", density, density)) return;
    _density = density;
    // Box2D derives a body's mass from its fixtures, so density goes through a rebuild, which also
    // applies the RigidBody's mass overrides again.
    MarkShapeChanged();
}

void Collider::MarkShapeChanged() {
    // A collider that is disabled just keeps the new value; OnEnable marks it dirty later and the
    // rebuild reads it.
    if (_world && ShouldExist()) _world->MarkDirty(*this);
}

void Collider::OnCreate() {
    _world = PhysicsWorld::Find();
    if (!_world) {
        // Static, so one warning covers the whole run. _world stays null, and the other lifecycle
        // methods then do nothing.
        static bool warned = false;
        if (!warned) Log::Warning("physics: no physics world; \"{}\" and later colliders stay out of it", gameObject().name());
        warned = true;
        return;
    }
    _id = _world->NextColliderId();
}

void Collider::OnEnable() {
    if (!_world) return;
    if (auto* e = gameObject().GetComponent<OneWayEffector>(); e && e->isActiveAndEnabled()) _effector = e;
    _world->MarkDirty(*this);
}

void Collider::OnDisable() {
    if (!_world) return;
    Detach(true);
}

void Collider::OnDestroy() {
    if (!_world) return;
    Detach(true);
    // Ignores outlast a disable and are dropped only here.
    _world->ForgetIgnores(*this);
}

bool Collider::ShouldExist() const {
    return _world && isActiveAndEnabled() && gameObject().activeInHierarchy() && !isDestroying();
}

// The nearest RigidBody, starting at the object itself, decides. If that one is disabled or has no
// Box2D body the answer is null; the search does not go on to a body further up.
RigidBody* Collider::FindBody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (RigidBody* rb = t->gameObject().GetComponent<RigidBody>())
            return rb->isActiveAndEnabled() && rb->box2dBody() ? rb : nullptr;
    return nullptr;
}

CompositeCollider* Collider::FindComposite() const {
    if (dynamic_cast<const CompositeCollider*>(this)) return nullptr;  // composites do not nest
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // Tested before the RigidBody below, so a composite on the same object as the body is
        // found, while one above that body is not.
        if (auto* c = t->gameObject().GetComponent<CompositeCollider>())
            return c->isActiveAndEnabled() && c->gameObject().activeInHierarchy() && !c->isDestroying() ? c : nullptr;
        if (t->gameObject().GetComponent<RigidBody>()) return nullptr;
    }
    return nullptr;
}

// Maps the object's local x-y plane into the body's frame, or into world space while there is no
// body. Example: for a body at (2, 0) turned by 90 degrees (c 0, s 1) and an object at (2, 3), the
// offset (0, 3) becomes (3, 0).
Affine2 Collider::FrameToBody(const Transform& t) const {
    const Mat4 m = t.localToWorldMatrix();
    Affine2 world{Vec2(m[0][0], m[0][1]), Vec2(m[1][0], m[1][1]), Vec2(m[3][0], m[3][1])};
    if (!_body) return world;
    const b2Transform& xf = _body->GetTransform();
    // Inverse rotation of the body frame applied to each column.
    auto inv = [&](Vec2 v) { return Vec2(xf.q.c * v.x + xf.q.s * v.y, -xf.q.s * v.x + xf.q.c * v.y); };
    return {inv(world.a), inv(world.b), inv(world.t - Vec2(xf.p.x, xf.p.y))};
}

void Collider::DestroyFixtures() {
    if (_body)
        for (b2Fixture* f : _fixtures) _body->DestroyFixture(f);
    _fixtures.clear();
}

void Collider::Detach(bool endPairs) {
    if (!_world) return;
    if (endPairs) _world->EndPairsOf(*this);
    // Has to come while _body is still set, since the fixtures are destroyed through it.
    DestroyFixtures();
    if (RigidBody* rb = _rigidBody) {
        // Cleared before the calls below, so the collider no longer counts as attached while they
        // run.
        _rigidBody = nullptr;
        rb->DetachCollider(*this);
        // Losing a fixture with density makes Box2D recompute the body's mass, which would
        // otherwise replace the overrides.
        rb->ApplyMassOverrides();
    }
    // Only a static body made by Rebuild is destroyed; a RigidBody's body is merely let go.
    if (_ownsBody && _body) _world->box2d().DestroyBody(_body);
    _body = nullptr;
    _ownsBody = false;
    if (CompositeCollider* comp = _composite) {
        _composite = nullptr;
        comp->MarkShapeChanged();
    }
    if (_registered) _world->RemoveCollider(*this);
}

void Collider::Rebuild() {
    // The old fixtures go first, while _body still names the body that holds them.
    DestroyFixtures();
    if (CompositeCollider* comp = FindComposite()) {
        // A member of a composite has no body or fixtures of its own. It stays registered with the
        // world and leaves the shape to the composite, which is marked for a rebuild.
        Detach(false);
        _composite = comp;
        _world->AddCollider(*this);
        comp->MarkShapeChanged();
        RecordSynced();
        return;
    }
    if (_composite) {
        // The composite it has left must be rebuilt without this shape.
        _composite->MarkShapeChanged();
        _composite = nullptr;
    }
    RigidBody* rb = FindBody();
    // True when the home changes: another RigidBody, none any more, or no body yet. A collider
    // that stays on its RigidBody or its own static body skips the detach.
    if (rb != _rigidBody || (!rb && !_ownsBody)) {
        Detach(false);
        if (rb) {
            rb->AttachCollider(*this);
            _rigidBody = rb;
            _body = rb->box2dBody();
        } else {
            const BodyPose pose = UsablePose(*this);
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(pose.position.x, pose.position.y);
            def.angle = pose.angle;
            _body = _world->box2d().CreateBody(&def);
            _ownsBody = true;
        }
    }
    if (_ownsBody) {
        // Moves a kept static body to the current pose before FrameToBody below reads the body's
        // transform.
        const BodyPose pose = UsablePose(*this);
        _body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.angle);
    }

    b2FixtureDef def;
    def.friction = _friction;
    def.restitution = _bounciness;
    def.density = _density;
    def.isSensor = _isTrigger;
    // Leads from a fixture back to its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _filterLayer = gameObject().layer();
    // Remembered so that SyncFromTransform can tell whether the fixtures still fit.
    _builtFrame = FrameToBody(transform());
    ShapeBuilder builder(*_body, def, _fixtures);
    builder.SetFrame(_builtFrame);
    BuildShapes(builder);
    if (builder.refused() > 0)
        Log::Warning("physics: \"{}\": {} shape(s) left out, not finite, reaching past {} units from the body "
                     "or too small for their distance from it",
                     gameObject().name(), builder.refused(), kMaxShapeExtent);
    if (_rigidBody) _rigidBody->ApplyMassOverrides();
    _world->AddCollider(*this);
    RecordSynced();
}

// Box2D 2.4 filter bits are 16 wide, too few for 32 layers: the world's contact filter
// compares the layers recorded here instead, and Refilter makes Box2D ask it again.
void Collider::Refilter() {
    _filterLayer = gameObject().layer();
    for (b2Fixture* fx : _fixtures) fx->Refilter();
}

void Collider::SyncFromTransform() {
    if (_composite) {
        // The fixtures belong to the composite, so that is what gets marked, not this collider.
        if (!_composite->FrameToBody(transform()).NearlyEquals(_builtFrame)) _composite->MarkShapeChanged();
    } else if (_body) {
        if (_ownsBody) {
            BodyPose pose = UsablePose(*this);
            // An angle that differs only by quaternion noise is replaced with the body's own, so
            // the exact comparison below does not move a resting body.
            if (std::fabs(AngleDelta(_body->GetAngle(), pose.angle)) < kAngleNoise) pose.angle = _body->GetAngle();
            const b2Vec2 p = _body->GetPosition();
            if (p.x != pose.position.x || p.y != pose.position.y || pose.angle != _body->GetAngle())
                _body->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.angle);
        }
        // A static body has just followed its object, so a plain move leaves this frame equal,
        // while a new scale does not. Under a RigidBody, shifting the child by one unit changes t
        // and leads to a rebuild.
        if (!FrameToBody(transform()).NearlyEquals(_builtFrame)) MarkShapeChanged();
    }
    RecordSynced();
}

void Collider::RecordSynced() { _syncedStamp = transform().changeStamp(); }

Bounds Collider::bounds() const {
    if (_world) _world->SyncCollider(const_cast<Collider&>(*this));
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const b2Fixture* f : _fixtures) ExtendBounds(*f, _body->GetTransform(), lo, hi);
    // Still inverted means no fixture added a point, as for a disabled collider; the result is
    // then an empty box at the object's position.
    if (lo.x > hi.x) {
        const Vec3 p = transform().position();
        return {Vec2(p.x, p.y), Vec2(0, 0)};
    }
    return Bounds::FromMinMax(lo, hi);
}

bool Collider::OverlapPoint(Vec2 point) const {
    if (_world) _world->SyncCollider(const_cast<Collider&>(*this));
    // A Box2D edge has no inside, so edge fixtures never contain a point.
    for (const b2Fixture* f : _fixtures)
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    return false;
}

// Gives back the point itself when it lies inside a fixture or when there are no fixtures.
Vec2 Collider::ClosestPoint(Vec2 point) const {
    if (_world) _world->SyncCollider(const_cast<Collider&>(*this));
    const b2Vec2 p(point.x, point.y);
    Vec2 best = point;
    float bestDistance = std::numeric_limits<float>::max();
    for (const b2Fixture* f : _fixtures) {
        if (f->TestPoint(p)) return point;
        b2DistanceInput in;
        in.proxyA.Set(f->GetShape(), 0);
        // The point acts as a shape with one vertex and no radius, already in world space, hence
        // the identity transform.
        in.proxyB.Set(&p, 1, 0.0f);
        in.transformA = _body->GetTransform();
        in.transformB.SetIdentity();
        // Measures to the rounded surface, not the core: for a circle of radius 1 at the origin
        // and the point (3, 0), pointA is (1, 0) and the distance 2.
        in.useRadii = true;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        if (out.distance < bestDistance) {
            bestDistance = out.distance;
            best = Vec2(out.pointA.x, out.pointA.y);
        }
    }
    return best;
}

bool Collider::usesOneWayEffector() const {
    // The effector's state is read on each call, so switching it off takes effect without a
    // rebuild.
    return _effector && _effector->isActiveAndEnabled() && _effector->useOneWay();
}

}  // namespace hk
