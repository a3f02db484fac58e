/*
 * Runs the dragon's two poses and its fire. The sleep pose is set at once, while waking tweens
 * head and eyes over _headTransitionTime with a sound and a camera shake. The dragon starts asleep
 * with the fire off, so waking begins from a known pose. Both moves work on the same head and eye
 * objects, which is why sleeping first cancels their tweens.
 */
#include "game/flow/dragon.h"

#include "game/animation/sprite_animator.h"
#include "game/camera/camera_controller.h"
#include "game/flow/stage_manager.h"
#include "game/flow/sword_trigger.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween_service.h"

namespace hk {

void Dragon::RegisterType(TypeRegistry& r) {
    r.Component<Dragon>("Dragon")
        .Base<BaseNpcActor>()
        .Field("_headSpriteRenderer", &Dragon::_headSpriteRenderer)
        .Field("_head", &Dragon::_head)
        .Field("_asleepSprite", &Dragon::_asleepSprite)
        .Field("_awakeSprite", &Dragon::_awakeSprite)
        .Field("_wakeSfxVolume", &Dragon::_wakeSfxVolume)
        .Field("_wakeSfx", &Dragon::_wakeSfx)
        .Field("_fireAnimator", &Dragon::_fireAnimator)
        .Field("_fireSfxVolume", &Dragon::_fireSfxVolume)
        .Field("_fireSfx", &Dragon::_fireSfx)
        .Field("_eyes", &Dragon::_eyes)
        .Field("_headTransitionTime", &Dragon::_headTransitionTime)
        .Field("_eyesAwakeScale", &Dragon::_eyesAwakeScale)
        .Field("_eyesSleepScale", &Dragon::_eyesSleepScale)
        .Field("_headSleepPosition", &Dragon::_headSleepPosition)
        .Field("_swordTriggers", &Dragon::_swordTriggers)
        .Operation("MoveHeadToWakePosition", &Dragon::MoveHeadToWakePosition)
        .Operation("MoveHeadToSleepPosition", &Dragon::MoveHeadToSleepPosition)
        .Operation("StartFire", &Dragon::StartFire)
        .Operation("StopFire", &Dragon::StopFire);
}

void Dragon::OnCreate() {
    if (Instance) {
        // A second dragon removes itself before the base setup runs, and the first stays Instance.
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    BaseNpcActor::OnCreate();
}

void Dragon::OnDestroy() {
    // The check keeps a rejected duplicate from clearing the first dragon's Instance.
    if (Instance.get() == this) Instance.reset();
    BaseNpcActor::OnDestroy();
}

void Dragon::OnStart() {
    StopFire();
    MoveHeadToSleepPosition();
    const int active = StageManager::Instance ? StageManager::Instance->_activeStage : 0;
    // With _activeStage 2 and three triggers, indices 0 and 1 are spent and 2 is left as it was;
    // the size test covers a list shorter than the stage number.
    for (int i = 0; i < active && i < static_cast<int>(_swordTriggers.size()); ++i)
        if (SwordTrigger* trigger = _swordTriggers[static_cast<size_t>(i)].get()) trigger->_activated = true;
}

void Dragon::StopFire() {
    if (SpriteAnimator* fire = _fireAnimator.get()) fire->gameObject().SetActive(false);
}

void Dragon::StartFire() {
    if (SpriteAnimator* fire = _fireAnimator.get()) {
        // StopFire leaves the object inactive, so it is switched on before the animation is
        // started.
        fire->gameObject().SetActive(true);
        fire->Play(ANIM_ID_FIRE_START, true);
    }
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_fireSfx, _fireSfxVolume);
}

void Dragon::SetEyeScale(float scale) {
    GameObject* eyes = _eyes.get();
    if (!eyes) return;
    Vec3 s = eyes->transform().localScale();
    // Only the height changes; the other two axes keep their scale.
    s.y = scale;
    eyes->transform().SetLocalScale(s);
}

void Dragon::SetHeadSprite(const AssetRef<Sprite>& sprite) {
    if (SpriteRenderer* head = _headSpriteRenderer.get(); head && sprite) head->SetSprite(sprite);
}

void Dragon::MoveHeadToSleepPosition() {
    TweenService& tweens = Tweens();
    if (GameObject* head = _head.get()) {
        tweens.Cancel(*head, false);
        Vec3 p = head->transform().localPosition();
        p.y = _headSleepPosition;
        head->transform().SetLocalPosition(p);
    }
    // The eyes have a tween of their own; left running, it would overwrite the scale set below.
    if (GameObject* eyes = _eyes.get()) tweens.Cancel(*eyes, false);
    SetHeadSprite(_asleepSprite);
    SetEyeScale(_eyesSleepScale);
}

void Dragon::MoveHeadToWakePosition() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_wakeSfx, _wakeSfxVolume);
    TweenService& tweens = Tweens();
    if (GameObject* head = _head.get()) {
        // The rise may outlive the dragon when its level is unloaded, so the callback holds a Ref
        // and tests it. The awake picture appears only once the head has arrived, by default after
        // 2 s on the way from -6.5 up to 0.
        Ref<Dragon> self(this);
        tweens.MoveLocalY(*head, 0, _headTransitionTime).SetEase(Ease::InOutSine).OnComplete([self] {
            if (self) self->SetHeadSprite(self->_awakeSprite);
        });
    }
    if (GameObject* eyes = _eyes.get()) tweens.ScaleY(*eyes, _eyesAwakeScale, _headTransitionTime).SetEase(Ease::InOutSine);
    if (CameraController* cam = CameraController::Instance.get()) cam->Shake(_headTransitionTime, WAKE_SHAKE_INTENSITY, false);
}

}  // namespace hk
