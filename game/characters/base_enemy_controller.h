#pragma once
// The enemy AI: a behaviour (not an entity) that steers a BaseEnemyActor through its Move,
// Face, Jump, DropDown, Attack, Stun and speed multiplier. Four states: Idle (stands a random
// time), Wander (walks a random way a random time, turning at ledges), Chase (follows the
// knight, backing away while too close during its attack delay) and Attack (announces the
// attack for the tell time, then makes it, stuns itself and waits a random attack delay). The
// encounter behaviour decides whether a noticed knight is chased. Ranges are horizontal and
// compared squared, from the controller's own position.
//
// Rules chosen here:
// - The controller's squared ranges are computed at creation; later changes of the range
//   fields only reach the sight test (which reads _maxAttackRange).
// - Entering Attack plays the actor's "tell" animation where its animator has one.
// - Without an actor the controller does nothing.
// - Flee behaves as Ignore: a noticed knight is not chased.
// - The sight and obstacle circles are cast 0.05 smaller than the body's half-size: one as large
//   as the body touches the wall it leans on, and a creature against a wall went blind.

#include "game/animation/anim_hash.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class BaseActor;
class BaseEnemyActor;
class TypeRegistry;

class BaseEnemyController : public Behaviour {
public:
    enum class EnemyState { Idle = 0, Wander = 1, Chase = 2, Attack = 3 };
    enum class EncounterBehavior { Ignore = 0, Attack = 1, Flee = 2 };

    /// The animation id of "tell".
    static constexpr int ANIM_ID_TELL = AnimHash("tell");
    /// How far below the front edge the ledge check looks, and beyond the side the obstacle check.
    static constexpr float LEDGE_MARGIN = 0.15f;
    static constexpr float OBSTACLE_MARGIN = 0.15f;

    Ref<BaseEnemyActor> _enemyActor;
    EncounterBehavior _behavior = EncounterBehavior::Attack;
    bool _avoidLedges = true;
    bool _allowJumping = true;
    float _minDetectionRange = 5;
    float _maxDetectionRange = 10;
    float _minIdleTime = 0.5f;
    float _maxIdleTime = 2;
    float _minWanderTime = 0.5f;
    float _maxWanderTime = 3;
    float _minAttackRange = 2;
    float _maxAttackRange = 3;
    float _minBackawayTime = 0.25f;
    float _maxBackawayTime = 0.5f;
    float _attackTellTime = 1;
    float _minAttackDelay = 2;
    float _maxAttackDelay = 4;
    float _postAttackStun = 0.25f;
    EnemyState _state = EnemyState::Idle;
    float _sqrMinDetectionRange = 0;
    float _sqrMaxDetectionRange = 0;
    float _sqrMinAttackRange = 0;
    float _sqrMaxAttackRange = 0;
    float _timer = 0;
    float _attackDelayTimer = 0;

    virtual void SetState(EnemyState state);
    virtual void UpdateIdle();
    virtual void UpdateWander();
    /// Notices the knight and starts a chase: in range, in sight, and the behaviour attacks.
    virtual bool DetectPlayer();
    virtual void UpdateChase();
    virtual void UpdateAttack();
    /// Jumps over an obstacle ahead; towards `target` when it is out of sight, jumps when it is
    /// higher and drops through a one-way platform when it is lower. `target` may be null.
    virtual void DetectJump(float dir, BaseActor* target);

    /// The knight within `sqrDist` of the controller (ignoring height with `flatten`).
    bool PlayerInRange(float sqrDist, bool flatten) const;
    /// Nothing of the level within _maxAttackRange on the line to the knight.
    bool CanSeePlayer() const;

    static void RegisterType(TypeRegistry& r);

protected:
    float _wanderDir = 0;  // nothing reads it

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    /// 1 when the knight is to the controller's right, else -1.
    float DirectionToPlayer() const;
};

}  // namespace hk
