#pragma once
// The actor the player steers. Every change of its vitals and stats is announced through
// EventManager with the amount given to the operation (not the new total), after the actor's
// own rule has run.
//
// Rules chosen here:
// - Respawn reads Main's _entryPointId when the event is sent; without a Main it sends 0.
// - The physics step and Hide are the actor's own, unchanged.

#include "game/entities/base_actor.h"

namespace hk {

class TypeRegistry;

class PlayerActor : public BaseActor {
public:
    float _respawnDelay = 0.5f;

    /// Only while the player has hit points.
    void Attack() override;
    void Heal(int amount) override;
    /// Does nothing at all when _hp <= 0 on entry.
    void TakeDamage(int amount, BaseEntity* source, bool playDeathSound) override;
    void AddMp(float amount) override;
    void ConsumeMp(float amount) override;
    void AddMaxHp(int amount) override;
    void AddMaxMp(float amount) override;
    void AddBaseAtk(int amount) override;
    /// Sends RespawnPlayer after _respawnDelay; dropped when the object is deactivated first.
    /// Hit points and life are left as they are.
    void Respawn();
    /// A death by damage ends, once its presentation is over, with the knight back at the last
    /// lit brazier (PlayerController::ReturnAfterDeath); a kill that left the hit points (the
    /// dragon's fire) is the stage end's business.
    void OnDeathComplete() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
