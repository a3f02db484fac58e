/*
 * Keeps the blade's length as a step counter and derives the rest from it: model scale, sprite,
 * mass, centre of mass, the player's attack and the motor's limits. Grow and Shrink move the
 * counter by one and end in UpdateSwordState. SetMotorSpeed passes the player's command to the
 * hinge, and SetDragged swaps the blade's friction while it is being dragged. The collision
 * callbacks place the sparks and share one timer that spaces out the hit sound.
 */
#include "game/player/sword.h"

#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

namespace hk {

namespace {

constexpr float kMotorTorquePerSpeed = 0.5f;
constexpr int kSparksPerHit = 10;
// Floor for Shrink, so that taking mass away cannot bring the body to zero or below.
constexpr float kMinMass = 1.0f;

// Attack belongs to the actor, reached through the controller. If either is missing, the blade
// still changes size and attack stays as it is.
void AddPlayerBaseAtk(int amount) {
    PlayerController* controller = PlayerController::Instance.get();
    if (!controller || !controller->_playerActor) return;
    controller->_playerActor->AddBaseAtk(amount);
}

}  // namespace

void Sword::RegisterType(TypeRegistry& r) {
    r.Component<Sword>("Sword")
        .Field("_swordJoint", &Sword::_swordJoint)
        .Field("_model", &Sword::_model)
        .Field("_end", &Sword::_end)
        .Field("_swordGrowthIncrement", &Sword::_swordGrowthIncrement)
        .Field("_swordMassIncrement", &Sword::_swordMassIncrement)
        .Field("_graphicShiftIncrement", &Sword::_graphicShiftIncrement)
        .Field("_lastFormIncrement", &Sword::_lastFormIncrement)
        .Field("_lastFormGraphicShift", &Sword::_lastFormGraphicShift)
        .Field("_swordSpriteRenderer", &Sword::_swordSpriteRenderer)
        .Field("_swordSprites", &Sword::_swordSprites)
        .Field("_scrapParticles", &Sword::_scrapParticles)
        .Field("_hitVolume", &Sword::_hitVolume)
        .Field("_hitSFXDelay", &Sword::_hitSFXDelay)
        .Field("_hitSfx", &Sword::_hitSfx)
        .Field("_formMotorTorque", &Sword::_formMotorTorque)
        .Field("_formMotorSpeedCap", &Sword::_formMotorSpeedCap)
        .Field("_dragFriction", &Sword::_dragFriction)
        .Operation("SetMotorSpeed", &Sword::SetMotorSpeed)
        .Operation("Grow", &Sword::Grow)
        .Operation("Shrink", &Sword::Shrink)
        .Operation("UpdateSwordState", &Sword::UpdateSwordState);
}

// At least 1: without sprites, length 0 is already the last form and Grow does nothing.
int Sword::formCount() const { return std::max(1, static_cast<int>(_swordSprites.size())); }

// A table may be shorter than the number of forms; 0 then tells SetMotorSpeed that this length has
// no value of its own.
float Sword::FormValue(const std::vector<float>& table) const {
    return _length >= 0 && static_cast<size_t>(_length) < table.size() ? table[static_cast<size_t>(_length)] : 0.0f;
}

bool Sword::isLastForm() const { return _length >= formCount() - 1; }

void Sword::SetMotorSpeed(float speed) {
    if (!_swordJoint) return;
    // Switches the motor off instead of setting speed 0, since a running motor with a target of 0
    // would brake the hinge.
    if (speed == 0) {
        _swordJoint->SetUseMotor(false);
        return;
    }
    JointMotor motor = _swordJoint->motor();
    const float cap = FormValue(_formMotorSpeedCap);
    // With a cap of 300, a command of -500 becomes -300. A cap of 0 means no limit.
    motor.motorSpeed = cap > 0 ? std::clamp(speed, -cap, cap) : speed;
    const float torque = FormValue(_formMotorTorque);
    // The fallback grows with the speed asked for, before the cap: 500 gives a torque of 250.
    motor.maxMotorTorque = torque > 0 ? torque : std::abs(speed) * kMotorTorquePerSpeed;
    _swordJoint->SetMotor(motor);
}

void Sword::ApplyModelScale() {
    if (!_model) return;
    const float inc = isLastForm() ? _lastFormIncrement : _swordGrowthIncrement;
    Transform& t = _model->transform();
    Vec3 scale = t.localScale();
    // Length 0 gives scale 1; an increment of 0.5 at length 3 gives 2.5. The last form's increment
    // is multiplied by the whole length too, so it replaces the earlier steps instead of adding to
    // them.
    scale.y = inc * static_cast<float>(_length) + 1;
    t.SetLocalScale(scale);
}

void Sword::Grow() {
    if (isLastForm()) return;
    ++_length;
    ApplyModelScale();
    if (_swordJoint)
        if (RigidBody* body = _swordJoint->attachedRigidbody()) body->SetMass(body->mass() + _swordMassIncrement);
    AddPlayerBaseAtk(1);
    UpdateSwordState();
}

void Sword::Shrink() {
    if (_length <= 0) return;
    --_length;
    ApplyModelScale();
    // With an increment of 1, a mass of 1.5 stops at 1, not 0.5.
    if (_swordJoint)
        if (RigidBody* body = _swordJoint->attachedRigidbody())
            body->SetMass(std::max(body->mass() - _swordMassIncrement, kMinMass));
    AddPlayerBaseAtk(-1);
    UpdateSwordState();
}

void Sword::UpdateSwordState() {
    const float shift = isLastForm() ? _lastFormGraphicShift : _graphicShiftIncrement;
    if (_swordSpriteRenderer) {
        _swordSpriteRenderer->transform().SetLocalPosition({0, shift * static_cast<float>(_length), 0});
        if (!_swordSprites.empty()) {
            const int last = static_cast<int>(_swordSprites.size()) - 1;
            // Clamped so that a length outside the list still picks an existing sprite.
            _swordSpriteRenderer->SetSprite(_swordSprites[static_cast<size_t>(std::clamp(_length, 0, last))]);
        }
    }
    if (_swordJoint && _end) {
        if (RigidBody* body = _swordJoint->attachedRigidbody()) {
            // The body's frame carries position and rotation but not scale, so the tip is taken into it that way.
            const Transform& frame = _swordJoint->transform();
            const Vec3 tip = glm::inverse(frame.rotation()) * (_end->transform().position() - frame.position());
            // Half the tip's offset puts the centre of mass midway between the joint's origin and
            // the tip: a tip at (0, 3) gives (0, 1.5).
            body->SetCenterOfMass(Vec2(tip.x, tip.y) * 0.5f);
        }
    }
}

Collider* Sword::BladeCollider() const { return _model ? _model->GetComponent<Collider>() : nullptr; }

void Sword::SetDragged(bool dragged) {
    // UpdateControls leads here on each frame, so only a change may pass; otherwise the drag
    // friction would be saved as the grip.
    if (dragged == _dragged) return;
    _dragged = dragged;
    Collider* blade = BladeCollider();
    if (!blade) return;
    if (dragged) {
        _gripFriction = blade->friction();
        blade->SetFriction(_dragFriction);
    } else if (_gripFriction >= 0) {
        // A negative _gripFriction counts as nothing saved, and the collider is then left alone.
        blade->SetFriction(_gripFriction);
    }
}

void Sword::OnUpdate() {
    if (_hitSFXTimer > 0) _hitSFXTimer -= Time::DeltaTime();
}

void Sword::MoveParticlesTo(const Collision& collision) {
    if (!_scrapParticles || collision.contactCount <= 0) return;
    const Vec2 p = collision.GetContact(0).point;
    // Resting on the ground the point stays put: leave the transform unwritten, so that the
    // physics world sees nothing moved and skips looking (see Transform::latestStamp).
    Transform& t = _scrapParticles->transform();
    if (const Vec3 at{p.x, p.y, 0}; t.position() != at) t.SetPosition(at);
}

void Sword::OnCollisionEnter(const Collision& collision) {
    MoveParticlesTo(collision);
    if (_scrapParticles) {
        _scrapParticles->SetEmitting(true);
        _scrapParticles->Emit(kSparksPerHit);
    }
    // Sounds only after a quiet spell, because hits and lasting contact both restart the timer.
    // With a delay of 0.2, hits at 0 and 0.1 s sound once, and the next can sound from 0.3 s.
    if (_hitSFXTimer <= 0)
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_hitSfx, _hitVolume);
    _hitSFXTimer = _hitSFXDelay;
}

void Sword::OnCollisionStay(const Collision& collision) {
    MoveParticlesTo(collision);
    // Keeps the timer full during contact, so a scraping blade that bounces briefly does not sound
    // again.
    _hitSFXTimer = _hitSFXDelay;
}

void Sword::OnCollisionExit(const Collision&) {
    if (_scrapParticles) _scrapParticles->SetEmitting(false);
}

}  // namespace hk
