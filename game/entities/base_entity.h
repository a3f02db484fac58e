#pragma once
// The root of every game object with hit points. Entities never update themselves: Main walks
// s_allEntities (creation order) and calls the Trigger steps, which run the controlled steps
// only while the entity is alive.

#include "game/animation/anim_hash.h"
#include "game/audio/audio_manager.h"
#include "game/ui/i_show_hide.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace hk {

class Collider;
class RigidBody;
class SpriteAnimator;
class SpriteRenderer;
class TypeRegistry;

class BaseEntity : public Behaviour, public IShowHide {
public:
    static constexpr float FLICKER_TIME = 0.2f;
    /// Every existing entity, in creation order. Entries leave only on destruction, which the
    /// engine defers past every walk.
    static inline std::vector<BaseEntity*> s_allEntities;
    /// The animation id of "death".
    static constexpr int ANIM_ID_DEATH = AnimHash("death");

    TemplateRef _prefab;
    Ref<GameObject> _model;
    Ref<RigidBody> _rigidBody;
    Ref<Collider> _collider;
    Ref<SpriteRenderer> _sprite;
    Ref<SpriteAnimator> _animator;
    int _maxHP = -1;
    int _hp = -1;
    float _deathVolume = 0.5f;
    float _onDamageVolume = 0.3f;
    std::vector<SoundClip> _deathSounds;
    std::vector<SoundClip> _onDamageSounds;
    Ref<BaseEntity> _sourceOfDeath;
    std::unordered_map<int, bool> _animParamCache;

    bool _initialized() const { return _isInitialized; }
    bool _isAlive() const { return _alive; }

    virtual void Init();
    virtual void Revive();
    /// True when `damageAmount` would bring the hit points to 0 or below.
    virtual bool WillDie(int damageAmount);
    virtual void Heal(int amount);
    virtual void TakeDamage(int amount, BaseEntity* source, bool playDeathSound);
    virtual void OnDeath();
    virtual void Kill();
    virtual void FirstUpdate() {}
    virtual void ControlledUpdate() {}
    virtual void ControlledFixedUpdate() {}
    virtual void ControlledLateUpdate() {}
    void Show(bool instant) override;
    void Hide(bool instant) override;
    virtual void Flicker(float duration);
    virtual Routine HandleFlicker(float duration);
    virtual void SetAlpha(float a);

    void TriggerInit();
    void TriggerRevive();
    void TriggerKill();
    void TriggerUpdate();
    void TriggerFixedUpdate();
    void TriggerLateUpdate();
    /// Runs `action` once after `delay` seconds of game time, never within the call; dropped
    /// when this entity's object is deactivated or destroyed first.
    void DelayCall(std::function<void()> action, float delay);
    Routine HandleDelayCall(std::function<void()> action, float delay);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class EntityPool;
    bool _firstUpdate = true;
    bool _isInitialized = false;
    bool _alive = false;
    size_t _poolIndex = 0;  // where the pool keeps it in its template's list
};

/// An empty base for state objects.
class BaseGameState : public Behaviour {
public:
    virtual void UpdateState() {}
    virtual void TransitionOut() {}
    virtual void TransitionIn() {}
};

}  // namespace hk
