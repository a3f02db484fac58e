#pragma once
// An entity that moves under 2D physics. Controllers steer it only through Move, Face, Jump,
// JumpHold, DropDown, Attack and UseAbility; all physics happens in ControlledFixedUpdate.
//
// Rules chosen here:
// - The actor's own colliders must sit off the "Default" layer: the ground check and DropDown
//   cast against it and would otherwise find the actor itself.
// - The position used by the casts and the walking direction are those of the actor's own
//   transform; the step time is the engine's fixed step.
// - The death tweens, the hit punch and UpdateFacing skip what is missing (_model, _sprite)
//   instead of failing.
// - Drops are parented under the active scene's SceneHelper, or left at the root of the active
//   scene when there is none; they keep the table's order.
// - ShowDialog without a _dialogUI does nothing; the dialog data's line is still taken (and its
//   sound played).
// - _facingLerpRate has no reader: facing turns at once.
// - Where the animator has them, a hit that leaves the actor alive plays "hurt" and a death
//   plays "death" (forced), alongside the hit and death tweens.

#include "game/audio/audio_manager.h"
#include "game/entities/base_entity.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/data/template_ref.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace hk {

class BaseUsable;
class BaseWeapon;
class Collider;
class DialogData;
class DialogUI;
class DropTable;
class TypeRegistry;

class BaseActor : public BaseEntity {
public:
    float _maxMp = 100;
    float _mpRegenRate = 50;
    float _mpRegenDelay = 1;
    float _mp = 0;
    float _mpRegenDelayTimer = 0;
    int _baseAtk = 0;
    float _moveForce = 10;     // newtons while walking
    float _maxMoveSpeed = 10;  // world units per second
    float _maxSpeedMultiplier = 1;
    bool _faceMoveDir = true;
    float _moveDir = 0;
    float _facingDir = 0;
    std::vector<float> _jumpForces{8.0f};  // impulse of each jump in a row, newton seconds
    float _jumpQueueCancelTime = 0.1f;
    int _maxNumJumps = 1;
    float _jumpHoldForce = 1;  // newtons upwards while a jump is held
    int _jumpCount = 0;
    bool _jumpQueued = false;
    float _jumpQueueCancelTimer = 0;
    float _maxJumpHoldTime = 0.5f;
    bool _jumpHeld = false;
    float _jumpHoldTimer = 0;
    bool _canGlide = false;
    float _glideMaxFallVel = 0.25f;  // world units per second
    float _facingLerpRate = 10;
    float _damageStunTime = 0.25f;
    float _stunTimer = 0;
    float _invulTime = 0.25f;
    float _invulTimer = 0;
    Ref<BaseWeapon> _weapon;
    Ref<BaseUsable> _ability;
    Ref<DialogUI> _dialogUI;
    AssetRef<DialogData> _dialogData;
    AssetRef<DropTable> _dropTable;
    float _landSfxVolume = 1;
    std::vector<SoundClip> _landSfx;
    float _liftSfxVolume = 1;
    std::vector<SoundClip> _liftSfx;
    /// One-way platforms the actor is dropping through: no ground, no collision.
    std::unordered_set<const Collider*> _fallThroughTiles;

    bool _isGrounded() const { return _grounded; }
    bool _isStunned() const { return _stunTimer > 0; }
    bool _isInvul() const { return _invulTimer > 0; }

    void Init() override;
    /// Alive, full hit points, object active; the scale and body type Kill left stay.
    void Revive() override;
    void Kill() override;
    void TakeDamage(int amount, BaseEntity* source, bool playDeathSound) override;
    void ControlledUpdate() override;
    void ControlledFixedUpdate() override;
    void ControlledLateUpdate() override;

    virtual void OnDeathComplete() {}
    virtual void Attack();
    virtual void UseAbility();
    /// Alive and not invulnerable. TakeDamage itself does not ask.
    virtual bool CanTakeDamage();
    /// Stuns add up.
    virtual void Stun(float time);
    virtual void Move(float dir);
    virtual void Face(float dir);
    /// Queues a jump that waits _jumpQueueCancelTime for a chance, and holds it.
    virtual void Jump();
    /// Drops through the one-way platforms below for 1 s.
    virtual void DropDown();
    virtual void JumpHold(bool held);
    /// Mirrors _sprite exactly when _facingDir < 0.
    virtual void UpdateFacing();
    virtual void AddMp(float amount);
    virtual bool HasEnoughMP(float amount);
    /// Also restarts the regeneration pause, even for 0.
    virtual void ConsumeMp(float amount);
    virtual void SetAbility(BaseUsable* ablity);
    /// Raises the maximum, then refills through Heal.
    virtual void AddMaxHp(int amount);
    /// Raises the maximum, then refills through AddMp.
    virtual void AddMaxMp(float amount);
    virtual void AddBaseAtk(int amount);
    /// The dialog data's next line, shown in the speech label.
    virtual void ShowDialog();

    /// Shows `text` in the speech label; an empty text shows nothing.
    void ShowDialog(const std::string& text);
    void HandleDrops();

    /// The animation id of "hurt".
    static constexpr int ANIM_ID_HURT = AnimHash("hurt");
    static constexpr float GROUND_CHECK_RADIUS = 0.25f;
    static constexpr float GROUND_CHECK_DISTANCE = 0.65f;
    static constexpr float IDLE_FRICTION = 0.75f;
    static constexpr float DROP_THROUGH_TIME = 1.0f;
    static constexpr int DEATH_PARTICLES = 10;
    // Drops appear within this of the collider's centre, this far above it, and are thrown
    // sideways by up to the side impulse and upwards by the up impulses.
    static constexpr float DROP_SCATTER = 0.25f;
    static constexpr float DROP_LIFT = 0.25f;
    static constexpr float DROP_MAX_SIDE_IMPULSE = 2.5f;
    static constexpr float DROP_MIN_UP_IMPULSE = 5.0f;
    static constexpr float DROP_MAX_UP_IMPULSE = 7.5f;

    static void RegisterType(TypeRegistry& r);

private:
    Vec2 CastOrigin() const;
    void CheckGround();

    bool _grounded = false;
    // The first check finds where the actor was placed; touching down there is no landing.
    bool _groundChecked = false;
    std::vector<TemplateRef> _dropsScratch;  // reused by HandleDrops, so a death allocates nothing
};

}  // namespace hk
