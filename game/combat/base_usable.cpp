/*
 * Turns a use request into a timed, paid action. QueueUsage raises a flag, ControlledUpdate serves
 * it once CanUse agrees, and Use charges the owner, plays sound and animations, shows the visual
 * and starts the cooldown. OnCreate hashes the animation names before the base class's creation
 * step, because Init and Use look animations up by hash alone.
 */
#include "game/combat/base_usable.h"

#include "game/animation/sprite_animator.h"
#include "game/entities/base_actor.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/tween/tween_service.h"

namespace hk {

namespace {
// Longest sensible time of a cooldown, a queue or a visual: an hour.
constexpr float kMaxTime = 3600;
}  // namespace

void BaseUsable::RegisterType(TypeRegistry& r) {
    r.Component<BaseUsable>("BaseUsable")
        .Base<BaseEntity>()
        .Field("_owner", &BaseUsable::_owner)
        .Field("_mpCost", &BaseUsable::_mpCost).AtLeast(0).AtMost(1e6f)
        .Field("_ownerAnimId", &BaseUsable::_ownerAnimId)
        .Field("_animId", &BaseUsable::_animId)
        .Field("_autoAnimTime", &BaseUsable::_autoAnimTime)
        .Field("_animTime", &BaseUsable::_animTime).AtMost(kMaxTime)
        .Field("_cooldownTime", &BaseUsable::_cooldownTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_queueCancelTime", &BaseUsable::_queueCancelTime).AtLeast(0).AtMost(kMaxTime)
        .Field("_handleDirectionalChanges", &BaseUsable::_handleDirectionalChanges)
        .Field("_sfx", &BaseUsable::_sfx)
        .Field("_volume", &BaseUsable::_volume).AtLeast(0).AtMost(1)
        .Operation("QueueUsage", &BaseUsable::QueueUsage)
        .Operation("Use", &BaseUsable::Use);
}

void BaseUsable::OnValidate() {
    _ownerAnimIdHash = AnimHash(_ownerAnimId);
    _animIdHash = AnimHash(_animId);
}

void BaseUsable::OnCreate() {
    OnValidate();
    BaseEntity::OnCreate();
}

void BaseUsable::Init() {
    BaseEntity::Init();
    if (!_autoAnimTime) return;
    // Without an animator, or without data for the hash, the _animTime already set stands.
    if (SpriteAnimator* animator = _animator.get())
        if (auto data = animator->GetAnimData(_animIdHash)) _animTime = data->GetTotalAnimTime();
}

void BaseUsable::FirstUpdate() {
    if (_animTime > 0)
        if (GameObject* model = _model.get()) model->SetActive(false);
}

void BaseUsable::ControlledUpdate() {
    const float dt = Time::DeltaTime();
    // Lowered before the request is looked at, so a cooldown that ends in this frame lets the
    // request through in the same frame.
    if (_cooldownTimer > 0) _cooldownTimer -= dt;
    if (_queued && CanUse()) {
        Use();
        _queued = false;
    }
    // Expiry comes after the attempt to serve, so the last frame still gets its try. With a wait
    // of 0.1 and frames of 0.04 the timer reads 0.06, 0.02, -0.02: three tries, then the request
    // is dropped.
    if (_queueCancelTimer > 0) {
        _queueCancelTimer -= dt;
        if (_queueCancelTimer <= 0) _queued = false;
    }
}

bool BaseUsable::CanUse() {
    if (_cooldownTimer > 0) return false;
    BaseActor* owner = _owner.get();
    return !owner || owner->HasEnoughMP(_mpCost);
}

// Checks neither cooldown nor magic itself; the queue does that through CanUse. A direct call
// therefore goes ahead during a cooldown and restarts it.
void BaseUsable::Use() {
    BaseActor* owner = _owner.get();
    if (owner) owner->ConsumeMp(_mpCost);
    SetFacing(!owner || owner->_facingDir >= 0);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfx, _volume);
    if (owner)
        if (SpriteAnimator* animator = owner->_animator.get()) animator->Play(_ownerAnimIdHash, true);
    if (_animTime > 0) {
        TweenService& tweens = Tweens();
        // A hiding still pending from the use before runs now, so the visual restarts.
        tweens.Cancel(gameObject(), true);
        // Has to follow the cancel: in the other order the completed hiding would switch the new
        // visual straight off.
        if (GameObject* model = _model.get()) model->SetActive(true);
        if (SpriteAnimator* animator = _animator.get()) animator->Play(_animIdHash, true);
        // Tied to this object, which is how the next use's Cancel finds it.
        tweens.DelayedCall(&gameObject(), _animTime, [this] { HideVisual(); });
    }
    _cooldownTimer = _cooldownTime;
}

void BaseUsable::HideVisual() {
    if (GameObject* model = _model.get()) model->SetActive(false);
}

void BaseUsable::SetFacing(bool isFacingRight) {
    if (!_handleDirectionalChanges) return;
    GameObject* model = _model.get();
    if (!model) return;
    // Quat takes w first, so (1, 0, 0, 0) is no rotation. The half turn about y also swings the
    // model's right axis to the left, and BaseWeapon::Use pushes the owner along that axis.
    const Quat turn = isFacingRight ? Quat(1, 0, 0, 0) : glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0));
    if (model->transform().localRotation() != turn) model->transform().SetLocalRotation(turn);
}

void BaseUsable::SetOwner(BaseActor* actor) { _owner = actor; }

void BaseUsable::QueueUsage() {
    _queued = true;
    _queueCancelTimer = _queueCancelTime;
}

}  // namespace hk
