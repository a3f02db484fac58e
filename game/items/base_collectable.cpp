/*
 * Runs a pick-up from touch to disappearance. Trigger and collision callbacks meet in CollectBy,
 * which passes a player's touch on to Collect; that starts the tweens in Hide, whose completion
 * callback applies the effect and removes the object. _collected guards the whole path, and Revive
 * clears it so a pooled item can be taken again.
 */
#include "game/items/base_collectable.h"

#include "game/characters/particle_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween_service.h"

namespace hk {

void BaseCollectable::RegisterType(TypeRegistry& r) {
    r.Component<BaseCollectable>("BaseCollectable")
        .Base<BaseEntity>()
        .Field("_collectSfx", &BaseCollectable::_collectSfx)
        .Operation("Collect", &BaseCollectable::Collect);
}

PlayerController* BaseCollectable::Controller() { return PlayerController::Instance.get(); }

PlayerActor* BaseCollectable::Player() {
    PlayerController* pc = Controller();
    return pc ? pc->_playerActor.get() : nullptr;
}

void BaseCollectable::CollectBy(const Collider& other) {
    if (other.gameObject().GetComponentInParent<PlayerActor>()) Collect();
}

void BaseCollectable::OnTriggerEnter(Collider& other) { CollectBy(other); }

void BaseCollectable::OnCollisionEnter(const Collision& collision) {
    if (const Collider* other = collision.otherCollider.get()) CollectBy(*other);
}

void BaseCollectable::Collect() {
    // One touch may arrive through both callbacks, and more may come while the animation runs;
    // only the first gets past this flag.
    if (_collected) return;
    _collected = true;
    if (ParticleManager* particles = ParticleManager::Instance.get())
        particles->EmitHealParticles(transform().position(), HEAL_PARTICLES);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_collectSfx, 1.0f);
    Hide(false);
}

void BaseCollectable::Hide(bool) {
    TweenService& tweens = Tweens();
    GameObject& go = gameObject();
    // Earlier tweens on this object would pull against the rise and the shrink, so they go first.
    tweens.Cancel(go, false);
    tweens.MoveY(go, transform().position().y + COLLECT_RISE, COLLECT_TIME).SetEase(Ease::InOutBack);
    // Two tweens of equal length run, but only this one carries the callback, so the effect is
    // applied once.
    tweens.Scale(go, Vec3(0.01f), COLLECT_TIME).SetEase(Ease::InOutBack).OnComplete([this] { OnCollectComplete(); });
}

void BaseCollectable::OnCollectComplete() {
    Activate();
    if (_prefab) {
        TriggerKill();
        gameObject().SetActive(false);
    } else {
        GameObject::Destroy(&gameObject());
    }
}

void BaseCollectable::Init() {
    // Must be read before a collection shrinks the item: read afterwards, it would keep 0.01 as
    // the scale to restore.
    _restScale = transform().localScale();
    BaseEntity::Init();
}

void BaseCollectable::Revive() {
    BaseEntity::Revive();
    _collected = false;
    transform().SetLocalScale(_restScale);
    gameObject().SetActive(true);
}

}  // namespace hk
