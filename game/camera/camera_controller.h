#pragma once
// The camera rig: follows one actor after every frame's updates, looking ahead the way it
// faces, stays inside the scene's bounds and shakes on request. The camera itself is `_cam`,
// a child of the rig, whose local position carries the shake.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

#include <memory>

namespace hk {

class BaseActor;
class TypeRegistry;

/// Level data: the public fields below but `_lookAhead` and `_origin`. The transform fields
/// (`_cam`, `_minBounds`, `_maxBounds`) name objects whose transforms are used.
///
/// In the frame in which a shake runs out the camera still jitters once (if the decayed
/// intensity is above the threshold); from the next frame it rests at `_origin`.
class CameraController : public Behaviour {
public:
    static constexpr const char* CAM_PREDICTIVE_KEY = "CamPredictive";
    static constexpr const char* CAM_SHAKE_KEY = "CamShake";
    /// Intensities at or below this do not move the camera.
    static constexpr float SHAKE_THRESHOLD = 0.1f;
    static inline Ref<CameraController> Instance;

    Ref<BaseActor> _followTarget;
    float _followRate = 3;          // share of the way to the target closed per second
    float _lookAheadoffset = 0;     // world units ahead of the target, at most _maxLookAhead
    float _maxLookAhead = 5;        // world units
    float _lookAheadLerpRate = 3;   // share of the way to the look-ahead closed per second
    float _lookAhead = 0;           // world units
    Ref<GameObject> _cam;
    float _shakeDecay = 1;          // share of the intensity lost per second once the shake is over
    float _shakeDuration = 0;       // seconds
    float _shakeIntensity = 0;      // world units the view may be thrown
    bool _isDynamic = true;
    bool _canCameraShake = true;
    Vec3 _origin{0, 0, 0};
    Ref<GameObject> _minBounds;
    Ref<GameObject> _maxBounds;
    Vec3 _minBoundsOffset{0, -1, 0};  // world units

    /// Asks for a shake of at least `duration` seconds; the intensity only grows unless
    /// `forceIntensity`. Ignored while shakes are switched off.
    void Shake(float duration, float intensity, bool forceIntensity);
    /// Puts the rig on the follow position at once; nothing without a target.
    void SnapToTarget();
    /// Rig position for smoothing factor `t` (clamped to 0..1), inside the bounds when both are set.
    /// Needs a target.
    Vec3 CalculateFollowPos(float t);
    /// Reads both options from the settings store: on exactly when the stored int is 1 (absent: on).
    void RestoreCameraSettings();
    /// Sets the option and stores it as 1 or 0, flushing the store.
    void SetIsDynamic(bool b);
    void SetCanShake(bool b);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    float TargetFacingDir();

};

}  // namespace hk
