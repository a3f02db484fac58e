/*
 * Plays random animations on a timer and links the character to the player's interaction target.
 * The trigger callbacks hand this object to the player controller or withdraw it, while the range
 * callbacks show or hide the speech label. Interact shows a further line.
 */
#include "game/characters/base_npc_actor.h"

#include "game/animation/sprite_animator.h"
#include "game/characters/dialog_ui.h"
#include "game/player/player_controller.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"

namespace hk {

void BaseNpcActor::RegisterType(TypeRegistry& r) {
    r.Component<BaseNpcActor>("BaseNpcActor")
        .Base<BaseActor>()
        .Field("_flavorAnims", &BaseNpcActor::_flavorAnims)
        .Field("_minFlavorAnimTime", &BaseNpcActor::_minFlavorAnimTime)
        .Field("_maxFlavorAnimTime", &BaseNpcActor::_maxFlavorAnimTime)
        .Field("_interactAnims", &BaseNpcActor::_interactAnims)
        .Operation("Interact", &BaseNpcActor::Interact);
}

void BaseNpcActor::Interact() {
    // The index stays inside the list because the integer range excludes its upper bound: three
    // entries give 0 to 2.
    if (SpriteAnimator* animator = _animator.get(); animator && !_interactAnims.empty())
        animator->Play(_interactAnims[static_cast<size_t>(Random::Range(0, static_cast<int>(_interactAnims.size())))], false);
    ShowDialog();
}

// This takes a line from the dialog data, so a sequence advances on entry and again on Interact.
void BaseNpcActor::OnInteractionRangeEntered() { ShowDialog(); }

void BaseNpcActor::OnInteractionRangeExited() {
    if (DialogUI* ui = _dialogUI.get()) ui->Hide();
}

void BaseNpcActor::ControlledUpdate() {
    BaseActor::ControlledUpdate();
    SpriteAnimator* animator = _animator.get();
    if (!animator || _flavorAnims.empty()) return;
    // The countdown stands still while there is no animator or no animation to play.
    _flavorAnimTimer -= Time::DeltaTime();
    if (_flavorAnimTimer > 0) return;
    _flavorAnimTimer = Random::Range(_minFlavorAnimTime, _maxFlavorAnimTime);
    animator->Play(_flavorAnims[static_cast<size_t>(Random::Range(0, static_cast<int>(_flavorAnims.size())))], false);
}

void BaseNpcActor::OnTriggerEnter(Collider&) {
    if (PlayerController* pc = PlayerController::Instance.get()) pc->SetInteractionTarget(this);
}

void BaseNpcActor::OnTriggerExit(Collider&) {
    if (PlayerController* pc = PlayerController::Instance.get()) pc->RemoveInteractionTarget(this);
}

}  // namespace hk
