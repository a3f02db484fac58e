/*
 * Runs the ordinary weapon use first and then shakes the camera; without a CameraController the
 * use still takes full effect. Registration limits the shake's duration to 60 and its intensity to
 * 100.
 */
#include "game/combat/base_ability.h"

#include "game/camera/camera_controller.h"
#include "platform/data/type_registry.h"

namespace hk {

void BaseAbility::RegisterType(TypeRegistry& r) {
    r.Component<BaseAbility>("BaseAbility")
        .Base<BaseWeapon>()
        .Field("_screenShakeDuration", &BaseAbility::_screenShakeDuration).AtLeast(0).AtMost(60)
        .Field("_screenShakeIntensity", &BaseAbility::_screenShakeIntensity).AtLeast(0).AtMost(100);
}

void BaseAbility::Use() {
    BaseWeapon::Use();
    if (CameraController* cam = CameraController::Instance.get()) cam->Shake(_screenShakeDuration, _screenShakeIntensity, false);
}

}  // namespace hk
