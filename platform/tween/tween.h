#pragma once
// One running tween. Made by TweenService; configure it right after making it.
// The reference stays valid until the service's next update after the tween ends.

#include "platform/core/game_object.h"
#include "platform/core/inline_function.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/tween/easing.h"

#include <cstdint>

namespace hk {

using TweenId = uint64_t;

/// Tween callbacks live inside the tween: a callable must fit TweenCallback::capacity bytes.
using TweenCallback = InlineFunction<void()>;
using TweenUpdateCallback = InlineFunction<void(float)>;

enum class TweenKind : uint8_t { Value, Move, MoveLocal, MoveY, MoveLocalY, Scale, ScaleY, RotateZ, DelayedCall };

class Tween {
public:
    /// Seconds before the tween starts; the start callback fires when it is over.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    /// Delay and duration run on real time, so the tween goes on at time scale 0.
    Tween& SetUnscaled(bool unscaled = true);
    /// There and back `cycles` times (-1: without end), ending at the start value.
    Tween& SetPingPong(int cycles = -1);
    Tween& OnStart(TweenCallback f);
    /// Value tweens pass the current value; the others pass the eased progress.
    Tween& OnUpdate(TweenUpdateCallback f);
    Tween& OnComplete(TweenCallback f);

    TweenId id() const { return _id; }
    TweenKind kind() const { return _kind; }
    GameObject* target() const { return _target.get(); }

private:
    friend class TweenService;
    Tween() = default;
    /// Makes this a new tween, as if just constructed; the service reuses retired ones.
    void Begin(TweenId id, TweenKind kind, GameObject* target, int64_t frame);
    /// Lets go of the target and the callbacks' captures.
    void Retire();
    void CaptureStart();
    void Apply(float eased);

    TweenId _id = 0;
    TweenKind _kind = TweenKind::Value;
    Ref<GameObject> _target;
    GameObject* _owner = nullptr;  // the target as made, the key of its owner's list
    Tween* _nextOfOwner = nullptr;
    Tween* _prevOfOwner = nullptr;
    bool _hasTarget = false;
    int64_t _createdFrame = 0;
    Vec3 _from{0};
    Vec3 _to{0};
    Quat _startRotation{1, 0, 0, 0};
    float _duration = 0;
    float _delay = 0;
    double _elapsed = 0;  // since creation, delay included
    Ease _ease = Ease::Linear;
    bool _unscaled = false;
    int _cycles = 0;  // ping-pong cycles, -1 forever, 0 none
    bool _started = false;
    bool _dead = false;
    TweenCallback _onStart;
    TweenUpdateCallback _onUpdate;
    TweenCallback _onComplete;
};

}  // namespace hk
