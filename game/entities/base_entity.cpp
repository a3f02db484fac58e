/*
 * Holds the life state that entities share and guards the calls that depend on it. Creation lists
 * the entity in s_allEntities and runs Init once; the Trigger methods then forward to the virtual
 * ones only when the state fits, so the controlled updates run for the living alone. Lethal damage
 * goes from TakeDamage through OnDeath to Kill, which also notifies the pool.
 */
#include "game/entities/base_entity.h"

#include "game/entities/entity_pool.h"

#include "game/animation/sprite_animator.h"
#include "platform/core/engine.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"

#include <algorithm>

namespace hk {

void BaseEntity::RegisterType(TypeRegistry& r) {
    r.Component<BaseEntity>("BaseEntity")
        .Field("_prefab", &BaseEntity::_prefab)
        .Field("_model", &BaseEntity::_model)
        .Field("_rigidBody", &BaseEntity::_rigidBody)
        .Field("_collider", &BaseEntity::_collider)
        .Field("_sprite", &BaseEntity::_sprite)
        .Field("_animator", &BaseEntity::_animator)
        .Field("_maxHP", &BaseEntity::_maxHP)
        .Field("_hp", &BaseEntity::_hp)
        .Field("_deathVolume", &BaseEntity::_deathVolume)
        .Field("_onDamageVolume", &BaseEntity::_onDamageVolume)
        .Field("_deathSounds", &BaseEntity::_deathSounds)
        .Field("_onDamageSounds", &BaseEntity::_onDamageSounds)
        .Operation("Kill", &BaseEntity::Kill)
        .Operation("Revive", &BaseEntity::Revive)
        .Operation("Show", &BaseEntity::Show)
        .Operation("Hide", &BaseEntity::Hide);
}

void BaseEntity::OnCreate() {
    s_allEntities.push_back(this);
    // TriggerInit may have come first, and Init must not run twice.
    if (!_isInitialized) Init();
}

void BaseEntity::OnDestroy() {
    auto it = std::find(s_allEntities.begin(), s_allEntities.end(), this);
    if (it != s_allEntities.end()) s_allEntities.erase(it);
    EntityPool::NoteDeath(*this);  // so that the pool's next walk meets it and forgets it
}

void BaseEntity::Init() {
    // Revive runs before the searches below, so an override cannot count on _sprite, _rigidBody or
    // the others being found yet.
    if (!_alive) Revive();
    _isInitialized = true;
    if (!_sprite) _sprite = gameObject().GetComponentInChildren<SpriteRenderer>();
    if (!_animator) _animator = gameObject().GetComponentInChildren<SpriteAnimator>();
    if (!_rigidBody) _rigidBody = gameObject().GetComponentInChildren<RigidBody>();
    if (!_collider) _collider = gameObject().GetComponentInChildren<Collider>();
}

void BaseEntity::Revive() {
    _alive = true;
    _hp = _maxHP;
}

void BaseEntity::Kill() {
    // _hp is left alone, so a direct Kill, such as DestroyOnCut makes, can leave a dead entity
    // with hit points.
    _alive = false;
    EntityPool::NoteDeath(*this);
}

// Damage equal to _hp kills, in step with TakeDamage, which spares only what stays above zero.
bool BaseEntity::WillDie(int damageAmount) { return damageAmount >= _hp; }

void BaseEntity::Heal(int amount) {
    // Healing cannot bring back an entity at zero; that takes Revive.
    if (_hp > 0) _hp = std::min(_hp + amount, _maxHP);
}

void BaseEntity::TakeDamage(int amount, BaseEntity* source, bool playDeathSound) {
    if (_hp <= 0) return;
    _hp -= amount;
    AudioManager* audio = AudioManager::Instance.get();
    if (_hp > 0) {
        if (audio) audio->PlayOneShot(_onDamageSounds, _onDamageVolume);
        return;
    }
    // Stored before OnDeath, so that Kill overrides can already read who caused the death.
    _sourceOfDeath = source;
    // Overkill is levelled out: 3 hit points less 5 damage would otherwise stay at -2.
    _hp = 0;
    if (playDeathSound && audio) audio->PlayOneShot(_deathSounds, _deathVolume);
    OnDeath();
}

void BaseEntity::OnDeath() {
    // An entity killed directly may still have hit points and take damage down to zero; this keeps
    // Kill from running again.
    if (_alive) Kill();
}

void BaseEntity::Show(bool) { gameObject().SetActive(true); }
void BaseEntity::Hide(bool) { gameObject().SetActive(false); }

void BaseEntity::TriggerInit() {
    if (!_isInitialized) Init();
}
void BaseEntity::TriggerRevive() {
    if (!_alive) Revive();
}
void BaseEntity::TriggerKill() {
    if (_alive) Kill();
}

void BaseEntity::TriggerUpdate() {
    if (!_alive) return;
    if (_firstUpdate) {
        // FirstUpdate runs in the first frame the entity is alive, and ControlledUpdate follows in
        // that same frame.
        _firstUpdate = false;
        FirstUpdate();
    }
    ControlledUpdate();
}

void BaseEntity::TriggerFixedUpdate() {
    if (_alive) ControlledFixedUpdate();
}

void BaseEntity::TriggerLateUpdate() {
    if (_alive) ControlledLateUpdate();
}

void BaseEntity::DelayCall(std::function<void()> action, float delay) {
    StartRoutine(HandleDelayCall(std::move(action), delay));
}

// The action is taken by value because the coroutine outlives its caller; a reference could dangle
// after the wait.
Routine BaseEntity::HandleDelayCall(std::function<void()> action, float delay) {
    co_await WaitForSeconds(delay);
    if (action) action();
}

void BaseEntity::Flicker(float duration) {
    if (!_sprite) return;
    StartRoutine(HandleFlicker(duration));
}

Routine BaseEntity::HandleFlicker(float duration) {
    float remaining = duration;
    bool on = true;
    float accumulated = 0;
    for (;;) {
        if (remaining <= 0) {
            // Ends at full alpha whichever phase the flicker was in; a duration of zero comes
            // straight here.
            SetAlpha(1);
            co_return;
        }
        remaining -= Time::DeltaTime();
        accumulated += Time::DeltaTime();
        if (accumulated >= FLICKER_TIME) on = !on;
        SetAlpha(on ? 1.0f : 0.0f);
        co_await WaitForEndOfFrame();
    }
}

void BaseEntity::SetAlpha(float a) {
    if (SpriteRenderer* s = _sprite.get()) s->SetAlpha(a);
}

}  // namespace hk
