/*
 * Turns a use into one pooled shot and a recoil push on the owner. Use does not call the
 * BaseWeapon version, so the launcher's own cooldown, magic charge, sound and animations are
 * skipped; the projectile's Use runs inside LaunchProjectile instead.
 */
#include "game/combat/base_projectile_launcher.h"

#include "game/combat/base_projectile.h"
#include "game/entities/base_actor.h"
#include "game/flow/gameplay_utils.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"

namespace hk {

void BaseProjectileLauncher::RegisterType(TypeRegistry& r) {
    r.Component<BaseProjectileLauncher>("BaseProjectileLauncher")
        .Base<BaseWeapon>()
        .Field("_projectilePrefab", &BaseProjectileLauncher::_projectilePrefab).TemplateOf<BaseProjectile>()
        .Field("_fireForce", &BaseProjectileLauncher::_fireForce).Within(1000);
}

void BaseProjectileLauncher::Use() {
    if (ParticleEmitter* p = _signalParticles.get()) p->gameObject().SetActive(false);
    const Vec3 from = transform().position();
    Vec3 dir = transform().forward();
    if (BaseEntity* target = _attackTarget.get(); target && target->_rigidBody) {
        const Collider* body = target->_collider.get();
        // Taking the launcher's z keeps the aim flat. From (0, 0) to a centre at (3, 4) the
        // direction becomes (0.6, 0.8), so a _fireForce of 10 gives (6, 8) at any distance.
        const Vec3 at = body ? Vec3(body->bounds().center, from.z) : target->transform().position();
        dir = at - from;
        if (glm::length(dir) > 0) dir = glm::normalize(dir);
    }
    LaunchProjectile(_projectilePrefab, dir * _fireForce, from, true);
    GameplayUtils::Push(_owner.get(), -dir, _attackImpulseForce, _attackUpImpulseForce, true, true);
}

}  // namespace hk
