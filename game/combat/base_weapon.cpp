/*
 * Carries a contact through to damage and pushes, and launches pooled projectiles. OnTriggerEnter
 * finds the weapon and actor behind the touched collider, CanDamage decides who may hurt whom, and
 * DealDamage adds the checks on the single target before it hurts and pushes. _hitsThisAttack
 * joins contacts into one attack: Use empties it, and DealDamage fills it unless multi-hit is on.
 */
#include "game/combat/base_weapon.h"

#include "game/characters/base_enemy_actor.h"
#include "game/characters/particle_manager.h"
#include "game/combat/base_projectile.h"
#include "game/entities/base_actor.h"
#include "game/entities/entity_pool.h"
#include "game/flow/gameplay_utils.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"

#include <algorithm>

namespace hk {

namespace {
// Forces beyond this are a typing slip in the level data, not a push.
constexpr float kMaxForce = 1000;
// The most actors one attack meets before the list has to grow.
constexpr size_t kHitsReserved = 8;
}  // namespace

void BaseWeapon::RegisterType(TypeRegistry& r) {
    r.Component<BaseWeapon>("BaseWeapon")
        .Base<BaseUsable>()
        .Field("_attackPower", &BaseWeapon::_attackPower).AtLeast(0).AtMost(1e6f)
        .Field("_attackImpulseForce", &BaseWeapon::_attackImpulseForce).Within(kMaxForce)
        .Field("_attackUpImpulseForce", &BaseWeapon::_attackUpImpulseForce).Within(kMaxForce)
        .Field("_ownerHitKnockback", &BaseWeapon::_ownerHitKnockback).Within(kMaxForce)
        .Field("_hitKnockback", &BaseWeapon::_hitKnockback).Within(kMaxForce)
        .Field("_hitUpKnockback", &BaseWeapon::_hitUpKnockback).Within(kMaxForce)
        .Field("_attackTarget", &BaseWeapon::_attackTarget)
        .Field("_canDeflectProjectiles", &BaseWeapon::_canDeflectProjectiles)
        .Field("_deflectForce", &BaseWeapon::_deflectForce).Within(kMaxForce)
        .Field("_allowMultiHit", &BaseWeapon::_allowMultiHit)
        .Field("_hitSfx", &BaseWeapon::_hitSfx)
        .Field("_signalParticles", &BaseWeapon::_signalParticles)
        .Operation("Signal", &BaseWeapon::Signal)
        .Operation("StopSignal", &BaseWeapon::StopSignal);
}

void BaseWeapon::Init() {
    BaseUsable::Init();
    // Clearing the list in Use keeps this capacity, so attacks that meet up to eight actors need
    // no allocation for it.
    _hitsThisAttack.reserve(kHitsReserved);
}

void BaseWeapon::Signal() {
    if (ParticleEmitter* p = _signalParticles.get()) p->gameObject().SetActive(true);
}

void BaseWeapon::StopSignal() {
    if (ParticleEmitter* p = _signalParticles.get()) p->gameObject().SetActive(false);
}

void BaseWeapon::Use() {
    BaseUsable::Use();
    StopSignal();
    // Read after BaseUsable::Use, which has just turned the visual when directional changes are
    // handled. Read earlier, the axis could still show the facing of the previous use and push the
    // owner the wrong way.
    const Vec3 right = _model ? _model->transform().right() : transform().right();
    GameplayUtils::Push(_owner.get(), right, _attackImpulseForce, _attackUpImpulseForce, true, false);
    _hitsThisAttack.clear();
}

void BaseWeapon::OnTriggerEnter(Collider& other) {
    GameObject& touched = other.gameObject();
    // Searching upwards lets a collider on a child object stand for the weapon or actor above it.
    BaseWeapon* hitWeapon = touched.GetComponentInParent<BaseWeapon>();
    BaseActor* hitActor = touched.GetComponentInParent<BaseActor>();
    if (CanDamage(hitWeapon, hitActor)) DealDamage(hitActor, other);
    // Independent of CanDamage, so a projectile can be turned back although no actor was touched.
    if (_canDeflectProjectiles)
        if (BaseProjectile* projectile = touched.GetComponentInParent<BaseProjectile>())
            projectile->Deflect(_owner.get(), _deflectForce, gameObject().layer());
}

// The owner must be alive at the moment of contact, so a projectile still flying after its
// shooter's death hurts no one. A weapon component on the actor's own object does not shield that
// actor; one on a different object does.
bool BaseWeapon::CanDamage(BaseWeapon* hitWeapon, BaseActor* hitActor) {
    BaseActor* owner = _owner.get();
    if (!owner || !owner->_isAlive()) return false;
    if (!hitActor) return false;
    if (!hitActor->CanTakeDamage()) return false;
    // Touching another actor's weapon never damages that actor.
    if (hitWeapon && &hitWeapon->gameObject() != &hitActor->gameObject()) return false;
    // Enemies never hurt one another.
    if (dynamic_cast<BaseEnemyActor*>(owner) && dynamic_cast<BaseEnemyActor*>(hitActor)) return false;
    return true;
}

bool BaseWeapon::HasHit(const BaseActor* actor) const {
    return std::any_of(_hitsThisAttack.begin(), _hitsThisAttack.end(),
                       [actor](const Ref<BaseActor>& a) { return a.get() == actor; });
}

void BaseWeapon::DealDamage(BaseActor* target, Collider& collider) {
    BaseActor* owner = _owner.get();
    // A target passed over because of _invulTimer is not recorded as hit, so a later contact in
    // the same attack can still hurt it.
    if (!target || target == owner || HasHit(target) || target->_invulTimer > 0) return;
    if (!_allowMultiHit) _hitsThisAttack.emplace_back(target);
    const Vec3 at = transform().position();
    if (ParticleManager* particles = ParticleManager::Instance.get()) {
        const PlayerController* pc = PlayerController::Instance.get();
        const bool isPlayer = owner && pc && owner == static_cast<BaseActor*>(pc->_playerActor.get());
        particles->EmitHitParticles(isPlayer, Vec3(collider.ClosestPoint(Vec2(at)), 0), HIT_PARTICLES);
    }
    // Points from the weapon to the target: the target is pushed along it and the owner against
    // it. With the weapon at x 2 and the target at x 5, dir.x is 3 and the owner's push direction
    // is -3.
    const Vec3 dir = target->transform().position() - at;
    GameplayUtils::Push(owner, -dir, _ownerHitKnockback, 0, true, false);
    // An _attackPower of 1 with an owner's _baseAtk of 2 passes on 3.
    target->TakeDamage(_attackPower + (owner ? owner->_baseAtk : 0), owner, true);
    GameplayUtils::Push(target, dir, _hitKnockback, _hitUpKnockback, true, true);
}

BaseProjectile* BaseWeapon::LaunchProjectile(const TemplateRef& prefab, Vec3 force, Vec3 pos, bool changeLayer) {
    BaseEntity* spawned = EntityPool::Spawn(prefab, pos, transform().rotation(), nullptr);
    // A null spawn fails the cast too, so the caller gets null either way; only a template of the
    // wrong kind is logged.
    auto* projectile = dynamic_cast<BaseProjectile*>(spawned);
    if (!projectile) {
        if (spawned) Log::Error("{}: a launched template must carry a BaseProjectile", prefab.path());
        return nullptr;
    }
    // Set before Use, which reads the owner for the magic charge, the facing and the push. That
    // Use also empties the hit list left from the projectile's previous flight.
    projectile->_owner = _owner;
    projectile->Use();
    const Collider* body = projectile->_collider.get();
    // Without changeLayer this picks the layer the collider's object already has, so the SetLayer
    // in LaunchTowards leaves it as it was.
    const int layer = changeLayer ? gameObject().layer() : body ? body->gameObject().layer() : projectile->gameObject().layer();
    projectile->LaunchTowards(force, layer);
    return projectile;
}

}  // namespace hk
