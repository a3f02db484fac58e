/*
 * Carries a pooled weapon through one flight: Revive shows it and starts the life timer, Use and
 * LaunchTowards send it off, and Kill hides it. The flight ends when the timer runs out or when
 * DealDamage meets an actor other than the owner. Deflect goes through LaunchTowards again after
 * changing _owner, so the former shooter is no longer exempt from the hit.
 */
#include "game/combat/base_projectile.h"

#include "game/entities/base_actor.h"
#include "game/events/event_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/renderer.h"
#include "platform/render/trail_renderer.h"

namespace hk {

void BaseProjectile::RegisterType(TypeRegistry& r) {
    r.Component<BaseProjectile>("BaseProjectile")
        .Base<BaseWeapon>()
        .Field("_lifeTime", &BaseProjectile::_lifeTime).AtLeast(0).AtMost(3600)
        .Field("_canBeDeflected", &BaseProjectile::_canBeDeflected)
        .Field("_trail", &BaseProjectile::_trail)
        .Field("_defaultMaterial", &BaseProjectile::_defaultMaterial)
        .Field("_deflectedMaterial", &BaseProjectile::_deflectedMaterial)
        .Field("_renderer", &BaseProjectile::_renderer);
}

void BaseProjectile::OnCreate() {
    BaseWeapon::OnCreate();
    EventManager::onSceneChanged.Register(this, &BaseProjectile::OnSceneChanged);
}

void BaseProjectile::OnDestroy() {
    BaseWeapon::OnDestroy();
    EventManager::onSceneChanged.Unregister(this, &BaseProjectile::OnSceneChanged);
}

void BaseProjectile::OnSceneChanged() { GameObject::Destroy(&gameObject()); }

void BaseProjectile::Init() {
    BaseWeapon::Init();
    if (!_trail) _trail = gameObject().GetComponentInChildren<TrailRenderer>();
    if (!_renderer) _renderer = gameObject().GetComponent<Renderer>();
}

void BaseProjectile::Revive() {
    BaseEntity::Revive();
    Show(false);
    _lifeTimer = _lifeTime;
}

void BaseProjectile::Kill() {
    BaseEntity::Kill();
    // A timer at 0 makes ControlledUpdate return early, so a projectile spent on a hit is not
    // killed again by the clock.
    _lifeTimer = 0;
    Hide(false);
}

void BaseProjectile::ControlledUpdate() {
    BaseWeapon::ControlledUpdate();
    if (_lifeTimer <= 0) return;
    _lifeTimer -= Time::DeltaTime();
    // With 0.01 left and a frame of 0.02 the timer drops to -0.01 and Kill runs.
    if (_lifeTimer <= 0 && _isAlive()) Kill();
}

void BaseProjectile::SetLook(const AssetRef<const Material>& material) {
    if (!material) return;
    // Set only on a change, and without the asset's path, whose copy may allocate.
    const auto set = [&material](Renderer* r) {
        if (r && r->material() != material.shared()) r->SetMaterial(material.shared());
    };
    set(_renderer.get());
    set(_trail.get());
}

void BaseProjectile::Use() {
    BaseWeapon::Use();
    SetLook(_defaultMaterial);
}

void BaseProjectile::LaunchTowards(Vec3 force, int layer) {
    if (Collider* collider = _collider.get()) collider->gameObject().SetLayer(layer);
    // Drops the points of the earlier path, which would otherwise be joined to the new one by a
    // streak.
    if (TrailRenderer* trail = _trail.get()) trail->Clear();
    if (RigidBody* body = _rigidBody.get()) body->SetVelocity({force.x, force.y});
}

void BaseProjectile::Deflect(BaseActor* deflector, float force, int layer) {
    if (!_canBeDeflected) return;
    SetLook(_deflectedMaterial);
    Vec3 dir{0, 0, 0};
    // The shooter has to be read before _owner becomes the deflector below. With the shooter's
    // centre at (0, 1) and the projectile at (6, 1), dir is (-6, 0), normalised to (-1, 0); a
    // force of 10 gives a velocity of (-10, 0).
    if (BaseActor* shooter = _owner.get()) {
        const Collider* body = shooter->_collider.get();
        const Vec3 target = body ? Vec3(body->bounds().center, 0) : shooter->transform().position();
        dir = target - transform().position();
        dir.z = 0;
    } else if (RigidBody* rb = _rigidBody.get()) {
        dir = Vec3(-rb->velocity(), 0);
    }
    // A zero vector cannot be normalised without producing NaN, so it stays zero.
    if (glm::length(dir) > 0) dir = glm::normalize(dir);
    _owner = deflector;
    LaunchTowards(dir * force, layer);
}

void BaseProjectile::DealDamage(BaseActor* target, Collider& collider) {
    BaseWeapon::DealDamage(target, collider);
    if (target != _owner.get() && _isAlive()) Kill();
}

}  // namespace hk
