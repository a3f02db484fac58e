#pragma once
// A usable that strikes through its trigger: an actor that enters it takes the weapon's power
// plus its owner's base attack, once per attack (a use starts a new one) unless multi-hit, and
// both sides are pushed apart. A weapon allowed to deflect sends back the projectiles it
// touches; it can announce an attack with its signal particles and launch projectiles.
//
// Rules chosen here:
// - The trigger is a collider on the weapon's own object, or on an object below it that carries
//   a WeaponTrigger (usually the visual, so the weapon strikes only while its visual shows and
//   turns with the owner's facing).
// - A weapon without an owner damages no one (its owner is not alive); it may still deflect.
// - The owner's part of the damage and its pushes are skipped without an owner.

#include "game/combat/base_usable.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class BaseActor;
class BaseProjectile;
class Collider;
class ParticleEmitter;
class TypeRegistry;

class BaseWeapon : public BaseUsable, public ITriggerListener {
public:
    static constexpr int HIT_PARTICLES = 10;

    /// Damage before the owner's base attack is added.
    int _attackPower = 1;
    float _attackImpulseForce = 5;
    float _attackUpImpulseForce = 5;
    float _ownerHitKnockback = 5;
    float _hitKnockback = 15;
    float _hitUpKnockback = 5;
    /// What a launcher aims at; level data only.
    Ref<BaseEntity> _attackTarget;
    bool _canDeflectProjectiles = false;
    float _deflectForce = 10;
    bool _allowMultiHit = false;
    /// Actors hit during the current attack.
    std::vector<Ref<BaseActor>> _hitsThisAttack;
    /// A hit sounds through the target's own damage or death sound, not this.
    std::vector<SoundClip> _hitSfx;
    Ref<ParticleEmitter> _signalParticles;

    /// The signal particles' object on (an attack is announced) or off.
    virtual void Signal();
    virtual void StopSignal();
    void OnTriggerEnter(Collider& other) override;
    virtual void DealDamage(BaseActor* target, Collider& collider);
    /// Spawns `prefab` from the pool at `pos`, makes it this weapon's owner's, uses and launches
    /// it; null when the template carries no BaseProjectile.
    virtual BaseProjectile* LaunchProjectile(const TemplateRef& prefab, Vec3 force, Vec3 pos, bool changeLayer);
    void Use() override;

    /// Whether an actor reached through a touched collider may be damaged (either may be null).
    bool CanDamage(BaseWeapon* hitWeapon, BaseActor* hitActor);
    bool HasHit(const BaseActor* actor) const;

    void Init() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
