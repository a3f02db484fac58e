/*
 * Turns stored wishes into 2D physics and adds _mp, stun, invulnerability, death and drops to the
 * base entity. Move, Jump and JumpHold only record what is wanted; ControlledFixedUpdate then
 * checks the ground, applies walking, jump hold and jump, and limits the speed last.
 * ControlledUpdate runs down the stun and invulnerability timers that the fixed step and
 * CanTakeDamage read. A lethal hit passes through the base TakeDamage into Kill, whose last tween
 * releases the drops and calls OnDeathComplete.
 */
#include "game/entities/base_actor.h"

#include "game/animation/sprite_animator.h"
#include "game/characters/particle_manager.h"
#include "game/combat/base_usable.h"
#include "game/combat/base_weapon.h"
#include "game/entities/drop_table.h"
#include "game/entities/entity_pool.h"
#include "game/flow/scene_helper.h"
#include "game/characters/dialog_data.h"
#include "game/characters/dialog_ui.h"
#include "game/entities/layer_utils.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween_service.h"

#include <algorithm>
#include <cmath>

namespace hk {

void BaseActor::RegisterType(TypeRegistry& r) {
    r.Component<BaseActor>("BaseActor")
        .Base<BaseEntity>()
        .Field("_maxMp", &BaseActor::_maxMp)
        .Field("_mpRegenRate", &BaseActor::_mpRegenRate)
        .Field("_mpRegenDelay", &BaseActor::_mpRegenDelay)
        .Field("_mp", &BaseActor::_mp)
        .Field("_baseAtk", &BaseActor::_baseAtk)
        .Field("_moveForce", &BaseActor::_moveForce)
        .Field("_maxMoveSpeed", &BaseActor::_maxMoveSpeed)
        .Field("_maxSpeedMultiplier", &BaseActor::_maxSpeedMultiplier)
        .Field("_faceMoveDir", &BaseActor::_faceMoveDir)
        .Field("_facingDir", &BaseActor::_facingDir)
        .Field("_jumpForces", &BaseActor::_jumpForces)
        .Field("_jumpQueueCancelTime", &BaseActor::_jumpQueueCancelTime)
        .Field("_maxNumJumps", &BaseActor::_maxNumJumps)
        .Field("_jumpHoldForce", &BaseActor::_jumpHoldForce)
        .Field("_jumpCount", &BaseActor::_jumpCount)
        .Field("_maxJumpHoldTime", &BaseActor::_maxJumpHoldTime)
        .Field("_canGlide", &BaseActor::_canGlide)
        .Field("_glideMaxFallVel", &BaseActor::_glideMaxFallVel)
        .Field("_facingLerpRate", &BaseActor::_facingLerpRate)
        .Field("_damageStunTime", &BaseActor::_damageStunTime)
        .Field("_invulTime", &BaseActor::_invulTime)
        .Field("_landSfxVolume", &BaseActor::_landSfxVolume)
        .Field("_landSfx", &BaseActor::_landSfx)
        .Field("_liftSfxVolume", &BaseActor::_liftSfxVolume)
        .Field("_liftSfx", &BaseActor::_liftSfx)
        .Field("_weapon", &BaseActor::_weapon)
        .Field("_ability", &BaseActor::_ability)
        .Field("_dropTable", &BaseActor::_dropTable)
        .Field("_dialogUI", &BaseActor::_dialogUI)
        .Field("_dialogData", &BaseActor::_dialogData)
        .Operation("Attack", &BaseActor::Attack)
        .Operation("UseAbility", &BaseActor::UseAbility)
        .Operation("Stun", &BaseActor::Stun)
        .Operation("Move", &BaseActor::Move)
        .Operation("Face", &BaseActor::Face)
        .Operation("Jump", &BaseActor::Jump)
        .Operation("DropDown", &BaseActor::DropDown)
        .Operation("JumpHold", &BaseActor::JumpHold)
        .Operation("AddMp", &BaseActor::AddMp)
        .Operation("ConsumeMp", &BaseActor::ConsumeMp)
        .Operation("AddMaxHp", &BaseActor::AddMaxHp)
        .Operation("AddMaxMp", &BaseActor::AddMaxMp)
        .Operation("AddBaseAtk", &BaseActor::AddBaseAtk)
        .Operation("ShowDialog", static_cast<void (BaseActor::*)()>(&BaseActor::ShowDialog));
}

Vec2 BaseActor::CastOrigin() const {
    const Vec3 p = transform().position();
    return {p.x, p.y + 0.5f};
}

void BaseActor::Init() {
    BaseEntity::Init();
    _mp = _maxMp;
    // A weapon already set is kept; the search below this object only fills an empty reference.
    if (!_weapon) _weapon = gameObject().GetComponentInChildren<BaseWeapon>();
    if (BaseWeapon* weapon = _weapon.get()) weapon->SetOwner(this);
    // Setting the same ability again is what gives one that came from the data its owner.
    SetAbility(_ability.get());
    if (DialogData* dialog = _dialogData.get()) dialog->Init();
}

void BaseActor::Revive() {
    BaseEntity::Revive();
    // The base Show ignores its argument and activates the object, so false does not hide it.
    Show(false);
}

void BaseActor::Kill() {
    BaseEntity::Kill();
    TweenService& tweens = Tweens();
    // Older tweens on this object go first, or they would work against the death tweens started
    // below.
    tweens.Cancel(gameObject(), false);
    Flicker(1);
    if (SpriteAnimator* animator = _animator.get()) animator->Play(ANIM_ID_DEATH, true);
    // Forces and gravity no longer move a kinematic body, and ControlledFixedUpdate returns early
    // for it. Until something makes it Dynamic again, even a revived actor will not walk or jump.
    if (RigidBody* body = _rigidBody.get()) body->SetBodyType(BodyType::Kinematic);
    tweens.Scale(gameObject(), Vec3(1.25f), 0.25f).SetEase(Ease::Punch);
    // The delay equals the punch's length, so the two scale tweens follow one another: punch from
    // 0 to 0.25 s, shrink from 0.25 to 0.5 s. Drops therefore appear half a second after Kill.
    tweens.Scale(gameObject(), Vec3(0.01f), 0.25f).SetDelay(0.25f).SetEase(Ease::InBack).OnComplete([this] {
        if (ParticleManager* particles = ParticleManager::Instance.get())
            particles->EmitDeathParticles(transform().position(), DEATH_PARTICLES);
        // Drops need the actor's position and body, so they come before OnDeathComplete, where a
        // subclass may put the actor away.
        HandleDrops();
        OnDeathComplete();
    });
}

void BaseActor::TakeDamage(int amount, BaseEntity* source, bool playDeathSound) {
    BaseEntity::TakeDamage(amount, source, playDeathSound);
    // Stops both for a hit that has just killed, where Kill has already run, and for a hit on an
    // actor with no hit points left.
    if (_hp <= 0) return;
    // Stun adds to the time left, while the invulnerability below starts afresh. Two hits 0.1 s
    // apart, with both times at 0.25 s, leave 0.4 s of stun but 0.25 s of invulnerability.
    Stun(_damageStunTime);
    _invulTimer = _invulTime;
    Flicker(_invulTime);
    if (SpriteAnimator* animator = _animator.get()) animator->Play(ANIM_ID_HURT, true);
    if (RigidBody* body = _rigidBody.get()) body->SetVelocity({0, 0});
    if (GameObject* model = _model.get()) {
        TweenService& tweens = Tweens();
        tweens.Cancel(*model, true);
        tweens.Scale(*model, Vec3(1.25f), 0.25f).SetEase(Ease::Punch);
    }
}

void BaseActor::ControlledUpdate() {
    const float dt = Time::DeltaTime();
    if (_stunTimer > 0) _stunTimer -= dt;
    if (_invulTimer > 0) _invulTimer -= dt;
    if (_mpRegenRate > 0) {
        // The pause must run out before anything is regained. With the default pause of 1 s and
        // rate of 50, going from 0 to 100 takes about three seconds.
        if (_mpRegenDelayTimer > 0) _mpRegenDelayTimer -= dt;
        else if (_mp < _maxMp) AddMp(_mpRegenRate * dt);
    }
}

void BaseActor::ControlledLateUpdate() { UpdateFacing(); }

void BaseActor::UpdateFacing() {
    if (SpriteRenderer* sprite = _sprite.get()) sprite->SetFlipX(_facingDir < 0);
}

void BaseActor::CheckGround() {
    const bool was = _grounded;
    _grounded = false;
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        // The circle starts 0.5 above the transform and its centre travels 0.65 down; with the
        // radius of 0.25 its lowest point ends 0.4 below the transform.
        auto hit = world->CircleCast(CastOrigin(), GROUND_CHECK_RADIUS, {0, -1}, GROUND_CHECK_DISTANCE, LayerUtils::DEFAULT_MASK());
        // The cast still finds a platform that is being dropped through; counting it as ground
        // would land the actor again at once.
        _grounded = hit && !_fallThroughTiles.contains(hit->collider.get());
    }
    if (SpriteAnimator* animator = _animator.get()) animator->_isGrounded = _grounded;
    const bool first = !_groundChecked;
    // Set before the early return, so an actor placed in the air still gets its landing sound when
    // it first touches down.
    _groundChecked = true;
    if (_grounded == was) return;
    AudioManager* audio = AudioManager::Instance.get();
    if (_grounded) {
        // Reset on touching down only. A jump whose next steps still find the ground nearby keeps
        // its count.
        _jumpCount = 0;
        if (audio && !first) audio->PlayOneShot(_landSfx, _landSfxVolume);
    } else if (audio) {
        audio->PlayOneShot(_liftSfx, _liftSfxVolume);
    }
}

void BaseActor::ControlledFixedUpdate() {
    RigidBody* body = _rigidBody.get();
    if (!body || body->bodyType() != BodyType::Dynamic) return;
    // Runs before the stun test, so a stunned actor still lands, gets its jumps back and keeps the
    // animator informed.
    CheckGround();
    // A stun also skips the speed limit and idle friction below, so outside pushes keep their
    // speed, and a queued jump's waiting time stands still.
    if (!_isAlive() || _stunTimer > 0) return;

    const float step = Time::FixedDeltaTime();
    if (_moveDir != 0) {
        const Vec3 right = transform().right();
        body->AddForce(Vec2(right.x, right.y) * (_moveForce * _moveDir));
    }
    const float g = body->gravityScale();

    if (_jumpHoldTimer > 0) {
        _jumpHoldTimer -= step;
        // Letting go ends the hold for good: pressing again in the air adds no force until another
        // jump refills the timer. As this block precedes the jump, the extra force starts one step
        // after it.
        if (_jumpHeld) body->AddForce({0, _jumpHoldForce});
        else _jumpHoldTimer = 0;
    }

    if (_jumpQueued) {
        if (_grounded || (_jumpCount >= 0 && _jumpCount < _maxNumJumps)) {
            // Walking off a ledge spends the ground jump, so the air jump counts as the second.
            if (!_grounded && _jumpCount == 0) _jumpCount = 1;
            // Clearing the vertical speed makes a jump equally strong whatever the fall was. For a
            // mass of 1, an impulse of 8 gives 8 upwards, where a fall at 5 would otherwise leave
            // 3.
            body->SetVelocity({body->velocity().x, 0});
            if (!_jumpForces.empty()) {
                const int last = static_cast<int>(_jumpForces.size()) - 1;
                // Jumps past the end of the list reuse its last force: with forces 8 and 6, counts
                // 0, 1 and 2 give 8, 6 and 6.
                body->AddImpulse({0, _jumpForces[static_cast<size_t>(std::clamp(_jumpCount, 0, last))]});
            }
            _jumpQueued = false;
            _jumpQueueCancelTimer = 0;
            _jumpHoldTimer = _maxJumpHoldTime;
            ++_jumpCount;
        } else {
            // A jump asked for slightly too early stays queued and fires if the ground comes in
            // time. With steps of 0.02 s, a wait of 0.1 s covers about five tries.
            _jumpQueueCancelTimer -= step;
            if (_jumpQueueCancelTimer <= 0) _jumpQueued = false;
        }
    }

    const Vec2 v = body->velocity();
    float vy = v.y;
    Vec2 limited = g > 0 ? Vec2(v.x, 0) : v;
    const float maxSpeed = _maxMoveSpeed * _maxSpeedMultiplier;
    const float len = glm::length(limited);
    // Scaling keeps the sign: at a limit of 10, a sideways speed of -15 becomes -10. A limit of
    // zero stops the actor instead of dividing.
    if (len > maxSpeed) limited *= maxSpeed > 0 ? maxSpeed / len : 0.0f;
    // Applied per step, so a speed of 10 falls to 7.5, then 5.625. In the air the actor keeps its
    // momentum.
    if (_moveDir == 0 && _grounded) limited *= IDLE_FRICTION;
    if (SpriteAnimator* animator = _animator.get())
        animator->SetMoveSpeed(_maxMoveSpeed > 0 ? std::clamp(glm::length(limited) / _maxMoveSpeed, 0.0f, 1.0f) : 0.0f);
    if (g > 0 && !_grounded && _stunTimer <= 0 && _canGlide && _jumpHeld && v.y < 0) vy = std::max(vy, _glideMaxFallVel);
    body->SetVelocity({limited.x, vy});
}

void BaseActor::DropDown() {
    PhysicsWorld* world = PhysicsWorld::Find();
    Collider* self = _collider.get();
    if (!world || !self) return;
    const float radius = self->bounds().extents.x;
    std::vector<RaycastHit> hits;
    // The cast is as wide as the collider and gathers every hit, so an actor standing across two
    // platforms drops through both.
    world->CircleCastAll(CastOrigin(), radius, {0, -1}, GROUND_CHECK_DISTANCE, LayerUtils::DEFAULT_MASK(), hits);
    std::vector<Ref<Collider>> dropped;
    for (const RaycastHit& hit : hits) {
        Collider* tile = hit.collider.get();
        // Solid ground is passed over, so on a plain floor nothing is collected and the call ends
        // without effect.
        if (!tile || !tile->usesOneWayEffector()) continue;
        world->IgnoreCollision(*self, *tile, true);
        dropped.emplace_back(tile);
        _fallThroughTiles.insert(tile);
    }
    if (dropped.empty()) return;
    // With this already false, a next CheckGround that finds no ground sees no change and plays no
    // lift sound.
    _grounded = false;
    Tweens().DelayedCall(&gameObject(), DROP_THROUGH_TIME, [this, dropped = std::move(dropped)] {
        PhysicsWorld* w = PhysicsWorld::Find();
        for (const Ref<Collider>& tile : dropped) {
            // A platform may be destroyed during the wait, which is why references are captured
            // and tested here.
            Collider* c = tile.get();
            if (!c) continue;
            _fallThroughTiles.erase(c);
            if (w && _collider) w->IgnoreCollision(*_collider, *c, false);
        }
    });
}

void BaseActor::Attack() {
    if (BaseWeapon* weapon = _weapon.get()) weapon->QueueUsage();
}

void BaseActor::UseAbility() {
    if (BaseUsable* ability = _ability.get()) ability->QueueUsage();
}

bool BaseActor::CanTakeDamage() { return _isAlive() && _invulTimer <= 0; }

void BaseActor::Stun(float time) { _stunTimer += time; }

void BaseActor::Move(float dir) {
    // Turns only when the direction changes, so a Face given while walking holds: an actor can
    // back away from what it faces.
    if (_faceMoveDir && dir != 0 && dir != _moveDir) Face(dir);
    _moveDir = dir;
}

void BaseActor::Face(float dir) { _facingDir = dir; }

void BaseActor::Jump() {
    // One flag, not a count: asking again while a jump waits only restarts its waiting time.
    _jumpQueued = true;
    _jumpQueueCancelTimer = _jumpQueueCancelTime;
    JumpHold(true);
}

void BaseActor::JumpHold(bool held) { _jumpHeld = held; }

void BaseActor::AddMp(float amount) { _mp = std::min(_maxMp, _mp + amount); }

bool BaseActor::HasEnoughMP(float amount) { return amount == 0 || amount <= _mp; }

void BaseActor::ConsumeMp(float amount) {
    // Does not refuse a cost that is too high: taking 30 from 20 leaves 0, so HasEnoughMP has to
    // be asked beforehand.
    _mp = std::max(0.0f, _mp - amount);
    _mpRegenDelayTimer = _mpRegenDelay;
}

void BaseActor::SetAbility(BaseUsable* ablity) {
    _ability = ablity;
    if (ablity) ablity->SetOwner(this);
}

void BaseActor::AddMaxHp(int amount) {
    _maxHP += amount;
    // Heal caps at the new maximum, so this fills up a living actor; at zero hit points only the
    // maximum grows.
    Heal(_maxHP);
}

void BaseActor::AddMaxMp(float amount) {
    _maxMp += amount;
    AddMp(_maxMp);
}

void BaseActor::AddBaseAtk(int amount) { _baseAtk += amount; }

void BaseActor::ShowDialog() {
    DialogData* dialog = _dialogData.get();
    if (!dialog) return;
    ShowDialog(dialog->GetDialog());
}

void BaseActor::ShowDialog(const std::string& text) {
    if (DialogUI* ui = _dialogUI.get()) ui->ShowDialog(text);
}

void BaseActor::HandleDrops() {
    const DropTable* table = _dropTable.get();
    if (!table) return;
    const Collider* collider = _collider.get();
    const Vec3 c = collider ? Vec3(collider->bounds().center, transform().position().z) : transform().position();
    const RigidBody* body = _rigidBody.get();
    const Vec2 velocity = body ? body->velocity() : Vec2(0);
    // Pushed the way the actor was going; standing still counts as going right.
    const float side = velocity.x < 0 ? -1.0f : 1.0f;
    SceneHelper* scene = SceneHelper::_activeSceneHelper.get();
    Transform* parent = scene ? &scene->transform() : nullptr;
    table->GetDrops(_dropsScratch);
    for (const TemplateRef& prefab : _dropsScratch) {
        const Vec2 u = Random::InsideUnitCircle();
        // The absolute value folds the lower half of the circle upwards, so no drop starts below
        // the lift height. A point (0.6, -0.8) gives 0.15 sideways and 0.2 + 0.25 = 0.45 up.
        const Vec3 at{c.x + DROP_SCATTER * u.x, c.y + std::fabs(DROP_SCATTER * u.y) + DROP_LIFT, c.z};
        BaseEntity* drop = EntityPool::Spawn(prefab, at, Quat(1, 0, 0, 0), parent);
        if (!drop) continue;
        RigidBody* dropBody = drop->_rigidBody.get();
        if (!dropBody) continue;
        // Drops take over the actor's speed first; the impulse then adds a random throw to it.
        dropBody->SetVelocity(velocity);
        const float a = Random::Range(0.0f, DROP_MAX_SIDE_IMPULSE);
        const float b = Random::Range(DROP_MIN_UP_IMPULSE, DROP_MAX_UP_IMPULSE);
        dropBody->AddImpulse({side * a, b});
    }
}

}  // namespace hk
