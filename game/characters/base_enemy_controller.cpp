/*
 * Steers an enemy actor through four states: idle, wander, chase and attack. OnUpdate runs the
 * current state's update, and SetState does the entry work: it sets the shared _timer and the
 * speed, movement or signals the state needs. Idle and wander take turns until DetectPlayer starts
 * a chase; a chase leads to an attack in range or back to idle when the player gets away, and an
 * attack returns to the chase. The range, sight and jump helpers measure against the player's
 * actor and cast circles into the physics world.
 */
#include "game/characters/base_enemy_controller.h"

#include "game/animation/sprite_animator.h"
#include "game/characters/base_enemy_actor.h"
#include "game/combat/base_weapon.h"
#include "game/entities/layer_utils.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <algorithm>

namespace hk {

namespace {
using State = BaseEnemyController::EnemyState;

constexpr float kMaxRange = 1000;  // further than any level is wide
// The sight and obstacle circles are the body's own size less this: a circle as wide as the body
// starts touching the wall or floor the body rests on, and a cast counts that as a hit at once.
constexpr float kCastSkin = 0.05f;
constexpr float kMaxTime = 3600;

PlayerActor* Player() {
    const PlayerController* pc = PlayerController::Instance.get();
    return pc ? pc->_playerActor.get() : nullptr;
}
}  // namespace

void BaseEnemyController::RegisterType(TypeRegistry& r) {
    r.Enum<EnemyState>("EnemyState")
        .Value("Idle", State::Idle)
        .Value("Wander", State::Wander)
        .Value("Chase", State::Chase)
        .Value("Attack", State::Attack);
    r.Enum<EncounterBehavior>("EncounterBehavior")
        .Value("Ignore", EncounterBehavior::Ignore)
        .Value("Attack", EncounterBehavior::Attack)
        .Value("Flee", EncounterBehavior::Flee);
    r.Component<BaseEnemyController>("BaseEnemyController")
        .Field("_enemyActor", &BaseEnemyController::_enemyActor)
        .Field("_behavior", &BaseEnemyController::_behavior)
        .Field("_avoidLedges", &BaseEnemyController::_avoidLedges)
        .Field("_allowJumping", &BaseEnemyController::_allowJumping)
        .Field("_minDetectionRange", &BaseEnemyController::_minDetectionRange).AtLeast(0).AtMost(kMaxRange)
        .Field("_maxDetectionRange", &BaseEnemyController::_maxDetectionRange).AtLeast(0).AtMost(kMaxRange)
        .Field("_minIdleTime", &BaseEnemyController::_minIdleTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_maxIdleTime", &BaseEnemyController::_maxIdleTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_minWanderTime", &BaseEnemyController::_minWanderTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_maxWanderTime", &BaseEnemyController::_maxWanderTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_minAttackRange", &BaseEnemyController::_minAttackRange).AtLeast(0).AtMost(kMaxRange)
        .Field("_maxAttackRange", &BaseEnemyController::_maxAttackRange).AtLeast(0).AtMost(kMaxRange)
        .Field("_minBackawayTime", &BaseEnemyController::_minBackawayTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_maxBackawayTime", &BaseEnemyController::_maxBackawayTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_attackTellTime", &BaseEnemyController::_attackTellTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_minAttackDelay", &BaseEnemyController::_minAttackDelay).AtLeast(0).AtMost(kMaxTime)
        .Field("_maxAttackDelay", &BaseEnemyController::_maxAttackDelay).AtLeast(0).AtMost(kMaxTime)
        .Field("_postAttackStun", &BaseEnemyController::_postAttackStun).AtLeast(0).AtMost(kMaxTime)
        .Field("_state", &BaseEnemyController::_state);
}

void BaseEnemyController::OnCreate() {
    // PlayerInRange compares squared distances, so the squares are kept here. A range changed
    // after this point has no effect until its square is worked out again.
    _sqrMinDetectionRange = _minDetectionRange * _minDetectionRange;
    _sqrMaxDetectionRange = _maxDetectionRange * _maxDetectionRange;
    _sqrMinAttackRange = _minAttackRange * _minAttackRange;
    _sqrMaxAttackRange = _maxAttackRange * _maxAttackRange;
    // Going through SetState, even for the state already in the field, gives the starting state
    // its timer.
    SetState(_state);
}

void BaseEnemyController::OnStart() {
    if (!_enemyActor) _enemyActor = gameObject().GetComponentInChildren<BaseEnemyActor>();
}

void BaseEnemyController::OnUpdate() {
    BaseEnemyActor* actor = _enemyActor.get();
    // A dead or stunned enemy skips everything below, so its state timer and attack delay stand
    // still as well.
    if (!actor || !actor->_isAlive() || actor->_stunTimer > 0) return;
    // The delay runs down in every state, not just in the chase.
    if (_attackDelayTimer > 0) _attackDelayTimer -= Time::DeltaTime();
    switch (_state) {
        case State::Idle: UpdateIdle(); break;
        case State::Wander: UpdateWander(); break;
        case State::Chase: UpdateChase(); break;
        case State::Attack: UpdateAttack(); break;
    }
}

// The entry work runs on every call, even for the state already set, so a repeated call draws a
// new timer or starts the tell again.
void BaseEnemyController::SetState(EnemyState state) {
    _state = state;
    BaseEnemyActor* actor = _enemyActor.get();
    BaseWeapon* weapon = actor ? actor->_weapon.get() : nullptr;
    switch (state) {
        case State::Idle:
            if (weapon) weapon->StopSignal();
            _timer = Random::Range(_minIdleTime, _maxIdleTime);
            if (actor) actor->Move(0);
            break;
        case State::Wander:
            _timer = Random::Range(_minWanderTime, _maxWanderTime);
            // An even choice of side: a pick of 0.7 walks left, 0.3 right. The half speed set
            // below stays until another state changes it.
            if (const float pick = Random::Value(); actor) {
                actor->Move(pick > 0.5f ? -1.0f : 1.0f);
                actor->_maxSpeedMultiplier = 0.5f;
            }
            break;
        case State::Chase:
            // In a chase the timer counts backing away, so 0 means going forward. Time left from
            // another state would make the enemy start by retreating.
            _timer = 0;
            if (actor) actor->_maxSpeedMultiplier = 1;
            break;
        case State::Attack:
            // In an attack the timer is the warning before the blow, during which the enemy creeps
            // at a tenth of its speed.
            _timer = _attackTellTime;
            if (actor) {
                actor->_maxSpeedMultiplier = 0.1f;
                if (SpriteAnimator* animator = actor->_animator.get()) animator->Play(ANIM_ID_TELL, true);
            }
            if (weapon) weapon->Signal();
            break;
    }
}

void BaseEnemyController::UpdateIdle() {
    _timer -= Time::DeltaTime();
    if (_timer <= 0) SetState(State::Wander);
    // Runs after the timer check, so a player noticed in the frame idling ends turns the new
    // wander into a chase.
    DetectPlayer();
}

void BaseEnemyController::UpdateWander() {
    BaseEnemyActor& actor = *_enemyActor;
    if (_avoidLedges && actor._isGrounded())
        if (const Collider* body = actor._collider.get(); body)
            if (PhysicsWorld* world = PhysicsWorld::Find()) {
                const Vec2 ext = body->bounds().extents;
                const Vec3 right = actor.transform().right();
                // The ray starts at the body's leading edge, half an extent above the actor's
                // position, and ends LEDGE_MARGIN below that position. With an extent of 1 it
                // starts 0.5 up and is 0.5 plus the margin long. Finding no ground there turns the
                // enemy round.
                const Vec3 from = actor.transform().position() + right * (actor._facingDir * ext.x) +
                                  Vec3(0, 1, 0) * (ext.y * 0.5f);
                if (!world->Raycast(Vec2(from), {0, -1}, ext.y * 0.5f + LEDGE_MARGIN, LayerUtils::DEFAULT_MASK()))
                    actor.Move(-actor._facingDir);
            }
    // Without a target only obstacles cause a jump; a wandering enemy does not follow anyone up or
    // down.
    DetectJump(actor._facingDir, nullptr);
    // Must return here: the chase has just set the timer to 0, and the countdown below would take
    // it under 0 and drop straight back to idle.
    if (DetectPlayer()) return;
    _timer -= Time::DeltaTime();
    if (_timer <= 0) SetState(State::Idle);
}

bool BaseEnemyController::DetectPlayer() {
    if (!PlayerController::Instance) return false;
    // The plain distance test comes before the sight check, which needs a physics cast.
    if (!PlayerInRange(_sqrMinDetectionRange, true)) return false;
    if (!CanSeePlayer()) return false;
    if (_behavior != EncounterBehavior::Attack) return false;
    SetState(State::Chase);
    return true;
}

// The side the player is on along this object's own right axis: with right at +x, an enemy at 5
// and a player at 8 give 1. No player, or one directly above or below, gives -1, so callers never
// get 0.
float BaseEnemyController::DirectionToPlayer() const {
    const PlayerActor* player = Player();
    if (!player) return -1;
    Vec3 offset = player->transform().position() - transform().position();
    offset.y = 0;
    // Normalizing a zero offset would divide by zero, so it is left as it is.
    if (glm::length(offset) > 0) offset = glm::normalize(offset);
    return glm::dot(offset, transform().right()) > 0 ? 1.0f : -1.0f;
}

void BaseEnemyController::UpdateChase() {
    // A chase starts within the minimum detection range but lasts to the maximum, and sight isn't
    // needed to keep it. With 5 and 8, a player noticed at 5 is followed until further than 8, so
    // the state does not flicker at one edge.
    if (!PlayerController::Instance || !PlayerInRange(_sqrMaxDetectionRange, true)) {
        SetState(State::Idle);
        return;
    }
    BaseEnemyActor& actor = *_enemyActor;
    const float dir = DirectionToPlayer();
    // Checked before backing away, so an enemy whose delay is over attacks even when the player is
    // very close.
    if (_attackDelayTimer <= 0 && PlayerInRange(_sqrMaxAttackRange, true)) {
        SetState(State::Attack);
        return;
    }
    // A new retreat is drawn only when the last has run out, so the enemy backs off for the whole
    // time drawn even once the player is out of the minimum range.
    if (_timer <= 0 && PlayerInRange(_sqrMinAttackRange, true)) _timer = Random::Range(_minBackawayTime, _maxBackawayTime);
    if (_timer > 0) {
        _timer -= Time::DeltaTime();
        actor._maxSpeedMultiplier = 0.5f;
        actor.Move(-dir);
    } else {
        actor._maxSpeedMultiplier = 1;
        actor.Move(dir);
    }
    // Faces the player after either move, so a retreating enemy backs away without turning its
    // back.
    actor.Face(dir);
    DetectJump(dir, Player());
}

void BaseEnemyController::UpdateAttack() {
    BaseEnemyActor& actor = *_enemyActor;
    if (PlayerController::Instance) {
        const float dir = DirectionToPlayer();
        actor.Face(dir);
        actor.Move(dir);
        DetectJump(dir, Player());
    }
    _timer -= Time::DeltaTime();
    // Until the warning is over the enemy keeps turning and creeping towards the player; the blow
    // falls in the frame the timer reaches 0.
    if (_timer > 0) return;
    actor.Attack();
    actor.Stun(_postAttackStun);
    // OnUpdate does not count this down while the actor is stunned, so the delay comes on top of
    // the stun: a stun of 1 second and a delay of 2 put the next attack at least 3 seconds away.
    _attackDelayTimer = Random::Range(_minAttackDelay, _maxAttackDelay);
    SetState(State::Chase);
}

// Jumps over obstacles in the direction given and, with a target that is out of sight, also jumps
// or drops towards its height. An actor in the air does neither.
void BaseEnemyController::DetectJump(float dir, BaseActor* target) {
    BaseEnemyActor* actor = _enemyActor.get();
    if (!_allowJumping || !actor || !actor->_isGrounded()) return;
    const Collider* body = actor->_collider.get();
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!body || !world) return;
    const Bounds b = body->bounds();
    // Half extents of 0.5 by 1 give a radius of 0.45. The lower limit keeps the radius above zero
    // for a body thinner than the skin.
    const float r = std::max(0.01f, std::min(b.extents.x, b.extents.y) - kCastSkin);
    const Vec3 forward = actor->transform().forward() * (actor->_facingDir * b.extents.x);
    const Vec2 origin = b.center + Vec2(forward);
    const Vec3 right = actor->transform().right() * dir;
    if (world->CircleCast(origin, r, Vec2(right), b.extents.x + OBSTACLE_MARGIN, LayerUtils::DEFAULT_MASK())) actor->Jump();
    // A target in plain sight needs no change of height, so the rest is for one hidden by
    // something in between.
    if (!target || CanSeePlayer()) return;
    const Collider* targetBody = target->_collider.get();
    const float targetY = targetBody ? targetBody->bounds().center.y : target->transform().position().y;
    // The target's centre is held against the body's top and bottom: for a body from 0 to 2, a
    // centre at 3 means jump, -1 means drop and 1 means neither.
    if (targetY > b.max().y) actor->Jump();
    else if (targetY < b.min().y) actor->DropDown();
}

bool BaseEnemyController::PlayerInRange(float sqrDist, bool flatten) const {
    const PlayerActor* player = Player();
    if (!player) return false;
    Vec3 offset = player->transform().position() - transform().position();
    // Flattened, height doesn't count: an offset of 3 across and 4 up is 9 against a squared range
    // of 16 and so in range, where the full 25 would not be.
    if (flatten) offset.y = 0;
    return glm::dot(offset, offset) <= sqrDist;
}

bool BaseEnemyController::CanSeePlayer() const {
    const PlayerActor* player = Player();
    const BaseEnemyActor* actor = _enemyActor.get();
    if (!player || !actor) return false;
    const Collider* body = actor->_collider.get();
    PhysicsWorld* world = PhysicsWorld::Find();
    // Without a body or a physics world nothing can be cast, so the view counts as clear. A
    // missing player or actor counts as unseen.
    if (!body || !world) return true;
    const Bounds b = body->bounds();
    const Collider* playerBody = player->_collider.get();
    // Aims at the middle of the player's body where there is one, not at the object's position,
    // which may lie elsewhere on it.
    const Vec2 target = playerBody ? playerBody->bounds().center : Vec2(player->transform().position());
    const float r = std::max(0.01f, std::min(b.extents.x, b.extents.y) - kCastSkin);
    Vec2 dir = target - b.center;
    if (glm::length(dir) > 0) dir = glm::normalize(dir);
    const Vec3 forward = actor->transform().forward() * (actor->_facingDir * b.extents.x);
    const Vec2 origin = b.center + Vec2(forward);
    // The mask decides what blocks the view: any hit on its layers along the cast means the player
    // isn't seen.
    return !world->CircleCast(origin, r, dir, _maxAttackRange, LayerUtils::DEFAULT_MASK());
}

}  // namespace hk
