#pragma once
// The player's blade: hinged to the actor, turned by the hinge motor, grown one form per stage.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/physics/collision_listener.h"
#include "platform/physics/hinge_joint.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"

#include <vector>

namespace hk {

class Collider;
class TypeRegistry;

/// Lives on the sword's object next to its hinge, rigid body and colliders.
/// The form count N is the number of `_swordSprites`; with none, the blade has a single form
/// (so it never grows). The vertical scale is computed from the form, never accumulated; the
/// mass is accumulated, floored at 1 only when shrinking. The player's base attack follows
/// each successful Grow/Shrink only while a PlayerController with an actor exists.
/// The hit sound goes through AudioManager::Instance and is skipped when there is none.
class Sword : public Behaviour, public ICollisionListener {
public:
    static void RegisterType(TypeRegistry& r);

    Ref<HingeJoint> _swordJoint;  // its own body takes the mass and centre-of-mass changes
    Ref<GameObject> _model;       // stretched vertically only
    Ref<GameObject> _end;         // the tip of the blade
    float _swordGrowthIncrement = 1.1f;
    float _swordMassIncrement = 0.25f;  // kilograms added to the blade per form
    float _graphicShiftIncrement = 0.05f;
    float _lastFormIncrement = 1.2f;
    float _lastFormGraphicShift = 0.05f;
    Ref<SpriteRenderer> _swordSpriteRenderer;
    std::vector<AssetRef<Sprite>> _swordSprites;  // one per form
    Ref<ParticleEmitter> _scrapParticles;
    float _hitVolume = 0.5f;
    float _hitSFXDelay = 0.25f;  // seconds without contact before the next hit sound
    std::vector<SoundClip> _hitSfx;
    // The motor per form, opt-in from the level data. A fixed torque leaves the longer blades
    // unable to lift the knight, and a fixed speed flings it off their far tips. Left empty
    // (or 0 for a form), the stock rule holds: torque |speed| × 0.5, speed as commanded.
    std::vector<float> _formMotorTorque;    // maximum motor torque at each form, newton metres
    std::vector<float> _formMotorSpeedCap;  // largest motor speed at each form, degrees per second
    // While the blade is dragged (a walking knight it held still, see SetDragged) it slides over
    // what it lies on with this friction instead of its own grip: out of a pit it trails into,
    // over a gap it bridges, off the ground it props the knight above.
    float _dragFriction = 0.2f;

    /// 0 frees the hinge; otherwise drives it at `speed` (degrees per second) with torque
    /// |speed| × 0.5 newton metres, unless the current form's entries above give its torque or cap its speed.
    void SetMotorSpeed(float speed);
    /// One form up; nothing at the last form.
    void Grow();
    /// One form down; nothing at form 0.
    void Shrink();
    /// Applies picture, picture offset and centre of mass for the current form.
    void UpdateSwordState();
    /// True while the blade is dragged along by the knight's walk (see _dragFriction); the
    /// controller says so every frame.
    void SetDragged(bool dragged);
    bool isDragged() const { return _dragged; }
    bool isLastForm() const;

    int length() const { return _length; }
    float hitSFXTimer() const { return _hitSFXTimer; }

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

protected:
    void OnUpdate() override;

private:
    int formCount() const;
    /// The current form's entry of a per-form table; 0 when it has none.
    float FormValue(const std::vector<float>& table) const;
    void ApplyModelScale();
    void MoveParticlesTo(const Collision& collision);

    Collider* BladeCollider() const;

    int _length = 0;          // current form, 0 … N − 1
    bool _dragged = false;
    float _gripFriction = -1;  // the blade's own friction, kept while it is dragged
    float _hitSFXTimer = 0;   // seconds left before a hit sound may play
};

}  // namespace hk
