/*
 * Holds the state of one tween and writes its value to a transform or callback. Begin resets it
 * for a new use, the setters configure it, CaptureStart reads the start value from the target, and
 * Apply blends from there to the end value. Retire drops the target and callbacks. Timing is not
 * advanced here; TweenService, a friend, has access to the private steps and fields.
 */
#include "platform/tween/tween.h"

#include <cmath>

namespace hk {

Tween& Tween::SetDelay(float seconds) {
    // NaN fails the comparison, so it becomes 0 like a negative delay.
    _delay = seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    _ease = ease;
    return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
    _unscaled = unscaled;
    return *this;
}
Tween& Tween::SetPingPong(int cycles) {
    _cycles = cycles < 0 ? -1 : cycles;
    return *this;
}
Tween& Tween::OnStart(TweenCallback f) {
    _onStart = std::move(f);
    return *this;
}
Tween& Tween::OnUpdate(TweenUpdateCallback f) {
    _onUpdate = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(TweenCallback f) {
    _onComplete = std::move(f);
    return *this;
}

// The callbacks are not reset here but in Retire, so a reused tween must have been retired first.
// The end value and duration are zeroed and have to be set afterwards.
void Tween::Begin(TweenId id, TweenKind kind, GameObject* target, int64_t frame) {
    _id = id;
    _kind = kind;
    _target = Ref<GameObject>(target);
    _hasTarget = target != nullptr;
    _createdFrame = frame;
    _from = _to = Vec3(0);
    _startRotation = Quat(1, 0, 0, 0);
    _duration = _delay = 0;
    _elapsed = 0;
    _ease = Ease::Linear;
    _unscaled = false;
    _cycles = 0;
    _started = _dead = false;
}

void Tween::Retire() {
    _dead = true;
    _target.reset();
    _onStart.reset();
    _onUpdate.reset();
    _onComplete.reset();
}

void Tween::CaptureStart() {
    GameObject* go = _target.get();
    if (!go) return;
    Transform& t = go->transform();
    switch (_kind) {
        case TweenKind::Move: _from = t.position(); break;
        case TweenKind::MoveLocal: _from = t.localPosition(); break;
        // One-axis kinds put their number in each component, and Apply reads it back from x.
        case TweenKind::MoveY: _from = Vec3(t.position().y); break;
        case TweenKind::MoveLocalY: _from = Vec3(t.localPosition().y); break;
        case TweenKind::Scale: _from = t.localScale(); break;
        case TweenKind::ScaleY: _from = Vec3(t.localScale().y); break;
        case TweenKind::RotateZ: {
            _startRotation = t.localRotation();
            const float a0 = EulerFromQuat(_startRotation).z;
            // Takes the shorter way round, in degrees: from 170 to -170, fmod gives -340, and
            // adding 360 makes it 20. As `_to` changes from an absolute angle to a relative one, a
            // second capture would misread it.
            float delta = std::fmod(_to.x - a0, 360.0f);
            if (delta > 180) delta -= 360;
            if (delta <= -180) delta += 360;
            _from = Vec3(0);
            _to = Vec3(delta);  // rotation relative to the start
            break;
        }
        case TweenKind::Value:
        case TweenKind::DelayedCall: break;
    }
}

void Tween::Apply(float e) {
    // `e` is not clamped, so an overshooting curve passes the end: from 10 to 20, 1.1 gives 21.
    const Vec3 v = _from + (_to - _from) * e;
    if (_kind == TweenKind::Value) {
        if (_onUpdate) _onUpdate(v.x);
        return;
    }
    GameObject* go = _target.get();
    // Without a target the update callback is skipped as well.
    if (!go) return;
    Transform& t = go->transform();
    switch (_kind) {
        case TweenKind::Move: t.SetPosition(v); break;
        case TweenKind::MoveLocal: t.SetLocalPosition(v); break;
        case TweenKind::MoveY: {
            // Read afresh each time, so changes made elsewhere to x and z are kept.
            Vec3 p = t.position();
            p.y = v.x;
            t.SetPosition(p);
            break;
        }
        case TweenKind::MoveLocalY: {
            Vec3 p = t.localPosition();
            p.y = v.x;
            t.SetLocalPosition(p);
            break;
        }
        case TweenKind::Scale: t.SetLocalScale(v); break;
        case TweenKind::ScaleY: {
            Vec3 s = t.localScale();
            s.y = v.x;
            t.SetLocalScale(s);
            break;
        }
        case TweenKind::RotateZ:
            // Built from the stored start rather than the current rotation, so error does not
            // accumulate; multiplying on the right turns about the start's own z axis.
            t.SetLocalRotation(_startRotation * glm::angleAxis(glm::radians(v.x), Vec3(0, 0, 1)));
            break;
        case TweenKind::Value:
        case TweenKind::DelayedCall: break;
    }
    // Called after the write, so the callback sees the new transform.
    if (_onUpdate) _onUpdate(e);
}

}  // namespace hk
