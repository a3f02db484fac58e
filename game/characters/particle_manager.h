#pragma once
// The four long-lived particle emitters of the game's feedback: player hit, enemy hit, death
// and heal. A burst moves its emitter to the point and emits there, so bursts create nothing.
// One per game (Instance); a second removes itself.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace hk {

class ParticleEmitter;
class TypeRegistry;

class ParticleManager : public Behaviour {
public:
    static inline Ref<ParticleManager> Instance;

    Ref<ParticleEmitter> _playerHitParticles;
    Ref<ParticleEmitter> _enemyHitParticles;
    Ref<ParticleEmitter> _deathParticles;
    Ref<ParticleEmitter> _healParticles;

    /// `isPlayer`: the player's weapon struck, so the player-hit emitter; else the enemy-hit one.
    void EmitHitParticles(bool isPlayer, Vec3 pos, int count);
    void EmitDeathParticles(Vec3 pos, int count);
    void EmitHealParticles(Vec3 pos, int count);
    /// Moves `particles` to `pos` and emits `count` at once; nothing without an emitter.
    void EmitParticles(ParticleEmitter* particles, Vec3 pos, int count);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace hk
