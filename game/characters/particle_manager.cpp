/*
 * Plays particle bursts through shared emitters: the hit, death and heal calls pick an emitter and
 * hand it to EmitParticles. OnCreate claims Instance and OnDestroy gives it up.
 */
#include "game/characters/particle_manager.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/particle_emitter.h"

namespace hk {

void ParticleManager::RegisterType(TypeRegistry& r) {
    r.Component<ParticleManager>("ParticleManager")
        .Field("_playerHitParticles", &ParticleManager::_playerHitParticles)
        .Field("_enemyHitParticles", &ParticleManager::_enemyHitParticles)
        .Field("_deathParticles", &ParticleManager::_deathParticles)
        .Field("_healParticles", &ParticleManager::_healParticles);
}

void ParticleManager::OnCreate() {
    // An Instance that is already being destroyed does not count as taken, so a successor can
    // claim it.
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void ParticleManager::OnDestroy() {
    // A rejected duplicate is destroyed too; the check keeps it from clearing the Instance of the
    // manager that stays.
    if (Instance.get() == this) Instance.reset();
}

void ParticleManager::EmitHitParticles(bool isPlayer, Vec3 pos, int count) {
    EmitParticles(isPlayer ? _playerHitParticles.get() : _enemyHitParticles.get(), pos, count);
}

void ParticleManager::EmitDeathParticles(Vec3 pos, int count) { EmitParticles(_deathParticles.get(), pos, count); }

void ParticleManager::EmitHealParticles(Vec3 pos, int count) { EmitParticles(_healParticles.get(), pos, count); }

void ParticleManager::EmitParticles(ParticleEmitter* particles, Vec3 pos, int count) {
    if (!particles) return;
    // The move comes first, so the burst starts at `pos` and not where the previous one was.
    particles->transform().SetPosition(pos);
    particles->Emit(count);
}

}  // namespace hk
