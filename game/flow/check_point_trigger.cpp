/*
 * Keeps one checkpoint lit and records where the checkpoint key brings the player back. Touching
 * the trigger and the start flag both lead to Activate, which stores the position, puts out the
 * previous checkpoint through the shared s_activeCheckPoint and lights this one.
 */
#include "game/flow/check_point_trigger.h"

#include "game/player/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"

namespace hk {

void CheckPointTrigger::RegisterType(TypeRegistry& r) {
    r.Component<CheckPointTrigger>("CheckPointTrigger")
        .Field("_isStart", &CheckPointTrigger::_isStart)
        .Field("_debug", &CheckPointTrigger::_debug)
        .Field("_particleSystem", &CheckPointTrigger::_particleSystem)
        .Field("_sfxVolume", &CheckPointTrigger::_sfxVolume)
        .Field("_sfx", &CheckPointTrigger::_sfx)
        .Field("_startSfxSkipComplete", &CheckPointTrigger::_startSfxSkipComplete)
        .Field("_post", &CheckPointTrigger::_post)
        .Field("_litSprite", &CheckPointTrigger::_litSprite)
        .Field("_unlitSprite", &CheckPointTrigger::_unlitSprite)
        .Operation("Activate", &CheckPointTrigger::Activate)
        .Operation("Deactivate", &CheckPointTrigger::Deactivate);
}

void CheckPointTrigger::OnCreate() {
    if (!_post) _post = Ref<SpriteRenderer>(gameObject().GetComponentInChildren<SpriteRenderer>());
    // A placed checkpoint starts dark whatever its emitter was saved as.
    if (ParticleEmitter* p = _particleSystem.get()) p->SetEmitting(false);
    ShowLit(false);
}

void CheckPointTrigger::OnStart() {
    PlayerController* pc = PlayerController::Instance.get();
    // Independent of activation: this sets the respawn position, while Activate sets the
    // checkpoint position.
    if (_debug && pc) pc->_respawnPos = transform().position();
    if (_isStart) Activate();
}

void CheckPointTrigger::OnDestroy() {
    // Only the active checkpoint clears the reference, so destroying another one leaves it alone.
    if (s_activeCheckPoint.get() == this) s_activeCheckPoint.reset();
}

void CheckPointTrigger::OnTriggerEnter(Collider&) { Activate(); }

void CheckPointTrigger::Activate() {
    if (s_activeCheckPoint.get() == this) return;
    if (PlayerController* pc = PlayerController::Instance.get()) pc->_checkPointPos = transform().position();

    // A start checkpoint skips its first sound and sets the flag instead; when the player comes
    // back to it from another checkpoint, the flag is set and the sound plays.
    if (!_isStart || _startSfxSkipComplete) {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfx, _sfxVolume);
    } else {
        _startSfxSkipComplete = true;
    }

    if (CheckPointTrigger* previous = s_activeCheckPoint.get()) previous->Deactivate();
    s_activeCheckPoint = this;

    if (ParticleEmitter* p = _particleSystem.get()) {
        p->SetEmitting(true);
        p->Emit(BURST_PARTICLES);
    }
    ShowLit(true);
}

void CheckPointTrigger::Deactivate() {
    if (ParticleEmitter* p = _particleSystem.get()) p->SetEmitting(false);
    ShowLit(false);
}

void CheckPointTrigger::ShowLit(bool lit) {
    _lit = lit;
    SpriteRenderer* post = _post.get();
    if (!post) return;
    const AssetRef<Sprite>& sprite = lit ? _litSprite : _unlitSprite;
    // Without a picture for the new state the post keeps its old one, though _lit has changed.
    if (sprite) post->SetSprite(sprite);
}

}  // namespace hk
