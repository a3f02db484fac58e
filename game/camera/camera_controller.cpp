/*
 * Carries a rig towards its target and adds shake to a camera held at a local offset from it. A
 * late update eases the look-ahead distance, passes it through CalculateFollowPos to the rig's
 * position, then writes the camera's local position, so follow and shake sum without feeding into
 * each other. Shake just records a duration and an intensity, which the late updates after it
 * spend. The two option flags are read from the settings store at start and written back by their
 * setters.
 */
#include "game/camera/camera_controller.h"

#include "game/entities/base_actor.h"

#include "game/entities/base_entity.h"
#include "game/entities/math_utils.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/render/camera.h"
#include "platform/settings/settings_store.h"

#include <algorithm>

namespace hk {

namespace {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float s) { return a + (b - a) * Clamp01(s); }

}  // namespace

void CameraController::RegisterType(TypeRegistry& r) {
    r.Component<CameraController>("CameraController")
        .Field("_followTarget", &CameraController::_followTarget)
        .Field("_followRate", &CameraController::_followRate)
        .Field("_lookAheadoffset", &CameraController::_lookAheadoffset)
        .Field("_maxLookAhead", &CameraController::_maxLookAhead)
        .Field("_lookAheadLerpRate", &CameraController::_lookAheadLerpRate)
        .Field("_cam", &CameraController::_cam)
        .Field("_shakeDecay", &CameraController::_shakeDecay)
        .Field("_shakeDuration", &CameraController::_shakeDuration)
        .Field("_shakeIntensity", &CameraController::_shakeIntensity)
        .Field("_isDynamic", &CameraController::_isDynamic)
        .Field("_canCameraShake", &CameraController::_canCameraShake)
        .Field("_minBounds", &CameraController::_minBounds)
        .Field("_maxBounds", &CameraController::_maxBounds)
        .Field("_minBoundsOffset", &CameraController::_minBoundsOffset)
        .Operation("SnapToTarget", &CameraController::SnapToTarget)
        .Operation("RestoreCameraSettings", &CameraController::RestoreCameraSettings)
        .Operation("SetIsDynamic", &CameraController::SetIsDynamic)
        .Operation("SetCanShake", &CameraController::SetCanShake);
}

void CameraController::OnCreate() {
    if (Instance) {
        // A second rig removes its own object and leaves the registered one in place.
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!_cam)
        if (Camera* main = Camera::Main()) _cam = &main->gameObject();
    // Read once, before a shake can displace the camera. Offsets are added to this fixed point, so
    // they don't accumulate.
    if (GameObject* cam = _cam.get()) _origin = cam->transform().localPosition();
}

// Replaces flag values that came with the level data, even when the store holds no entry.
void CameraController::OnStart() { RestoreCameraSettings(); }

void CameraController::OnDestroy() {
    // A rejected duplicate also ends up here, and must not clear the reference to the surviving
    // rig.
    if (Instance == this) Instance.reset();
}

void CameraController::RestoreCameraSettings() {
    _isDynamic = Settings().GetInt(CAM_PREDICTIVE_KEY, 1) == 1;
    _canCameraShake = Settings().GetInt(CAM_SHAKE_KEY, 1) == 1;
}

void CameraController::SetIsDynamic(bool b) {
    _isDynamic = b;
    Settings().SetInt(CAM_PREDICTIVE_KEY, b ? 1 : 0);
    Settings().Flush();
}

void CameraController::SetCanShake(bool b) {
    _canCameraShake = b;
    Settings().SetInt(CAM_SHAKE_KEY, b ? 1 : 0);
    Settings().Flush();
}

void CameraController::Shake(float duration, float intensity, bool forceIntensity) {
    if (!_canCameraShake) return;
    // With 0.5 seconds left, a request for 0.2 leaves 0.5; durations are not summed.
    _shakeDuration = std::max(_shakeDuration, duration);
    _shakeIntensity = forceIntensity ? intensity : std::max(_shakeIntensity, intensity);
}

void CameraController::SnapToTarget() {
    // A factor of 1 covers the whole distance in one step, using the look-ahead reached so far.
    if (_followTarget) transform().SetPosition(CalculateFollowPos(1));
}

float CameraController::TargetFacingDir() {
    const BaseActor* target = _followTarget.get();
    return target ? target->_facingDir : 0;
}

Vec3 CameraController::CalculateFollowPos(float t) {
    const Transform& target = _followTarget->transform();
    Vec3 result = target.position();
    if (_isDynamic) {
        const Vec3 desired = result + target.right() * TargetFacingDir() * _lookAhead;
        const Vec3 current = transform().position();
        // From x 0 towards a desired x of 12, a factor of 0.05 gives 0.6. The clamp keeps a long
        // frame from overshooting: 0.5 seconds at rate 3 counts as 1, not 1.5.
        result = current + Clamp01(t) * (desired - current);
    }
    if (_minBounds && _maxBounds)
        result = MathUtils::ClampVector(result, _minBounds->transform().position() + _minBoundsOffset,
                                        _maxBounds->transform().position());
    return result;
}

void CameraController::OnLateUpdate() {
    const float dt = Time::DeltaTime();
    if (_followTarget) {
        // An offset of 8 with a maximum of 5 aims for 5. At rate 3, a frame of 0.02 seconds covers
        // 6% of the gap, so 0 becomes 0.3.
        _lookAhead = Lerp(_lookAhead, std::min(std::max(_lookAheadoffset, -_maxLookAhead), _maxLookAhead), dt * _lookAheadLerpRate);
        transform().SetPosition(CalculateFollowPos(dt * _followRate));
    }

    Vec2 offset{0, 0};
    if (_shakeDuration > 0) {
        _shakeDuration -= dt;
        if (_shakeDuration <= 0) _shakeIntensity = Lerp(_shakeIntensity, 0, dt * _shakeDecay);
        if (_shakeIntensity > SHAKE_THRESHOLD) offset = Random::InsideUnitCircle() * _shakeIntensity;
    }
    // Written without a shake too, which is what brings the camera back to rest.
    if (GameObject* cam = _cam.get()) cam->transform().SetLocalPosition(_origin + Vec3(offset.x, offset.y, 0));
}

}  // namespace hk
