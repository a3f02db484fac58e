/*
 * Makes a checkpoint the active one and shows it lit. The trigger, the start flag and the
 * registered operation all lead to Activate, which records the respawn place with the player
 * controller and the entry point with Main, puts out the checkpoint held in the shared
 * s_activeCheckPoint and takes its place. Only then does it light up, with a sound and a visual
 * cue unless this is a start checkpoint's first, quiet activation.
 */
#include "game/flow/check_point_trigger.h"

#include "game/flow/main.h"
#include "game/player/player_controller.h"
#include "game/ui/text_ui.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween_service.h"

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
        .Field("_flame", &CheckPointTrigger::_flame)
        .Field("_burstParticles", &CheckPointTrigger::_burstParticles)
        .Field("_lightFlash", &CheckPointTrigger::_lightFlash)
        .Field("_lightText", &CheckPointTrigger::_lightText)
        .Field("_lightCueTime", &CheckPointTrigger::_lightCueTime)
        .Field("_entryPointId", &CheckPointTrigger::_entryPointId).AtLeast(-1).AtMost(1e6f)
        .Operation("Activate", &CheckPointTrigger::Activate)
        .Operation("Deactivate", &CheckPointTrigger::Deactivate);
}

void CheckPointTrigger::OnCreate() {
    if (!_post) _post = Ref<SpriteRenderer>(gameObject().GetComponentInChildren<SpriteRenderer>());
    // A placed checkpoint starts dark whatever its emitter was saved as.
    if (ParticleEmitter* p = _particleSystem.get()) p->SetEmitting(false);
    if (SpriteRenderer* flash = _lightFlash.get()) flash->gameObject().SetActive(false);
    if (TextUI* text = _lightText.get()) _textRest = text->transform().localPosition();
    ShowLit(false);
}

void CheckPointTrigger::OnStart() {
    PlayerController* pc = PlayerController::Instance.get();
    // Sets the respawn place directly, without lighting this checkpoint or making it the active
    // one.
    if (_debug && pc) pc->_respawnPos = transform().position();
    if (_isStart) Activate();
}

void CheckPointTrigger::OnDestroy() {
    // Only the active checkpoint clears the shared reference; destroying another must not make the
    // game forget which one is lit.
    if (s_activeCheckPoint.get() == this) s_activeCheckPoint.reset();
}

void CheckPointTrigger::OnTriggerEnter(Collider&) { Activate(); }

void CheckPointTrigger::Activate() {
    // Walking through the lit checkpoint again repeats neither sound nor burst; it can fire again
    // once another has taken over.
    if (s_activeCheckPoint.get() == this) return;
    if (PlayerController* pc = PlayerController::Instance.get()) pc->_checkPointPos = transform().position();
    // A negative number leaves Main's entry point as it was.
    if (Main* main = Main::Instance.get(); main && _entryPointId >= 0) main->_entryPointId = _entryPointId;

    bool cue = true;
    // A start checkpoint skips sound and cue once, then behaves like the others. If
    // _startSfxSkipComplete is already set in the data, even its first activation is announced.
    if (!_isStart || _startSfxSkipComplete) {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfx, _sfxVolume);
    } else {
        _startSfxSkipComplete = true;
        cue = false;  // lit as the level loads: nobody needs telling
    }

    if (CheckPointTrigger* previous = s_activeCheckPoint.get()) previous->Deactivate();
    // Deactivate changes only the look, so the shared reference has to be moved here.
    s_activeCheckPoint = this;

    if (ParticleEmitter* p = _particleSystem.get()) {
        p->SetEmitting(true);
        p->Emit(cue ? _burstParticles : BURST_PARTICLES);
    }
    ShowLit(true);
    if (cue) PlayLightCue();
}

void CheckPointTrigger::PlayLightCue() {
    TweenService& tweens = Tweens();
    if (SpriteRenderer* flash = _lightFlash.get()) {
        GameObject& go = flash->gameObject();
        // A flash still running on this object would fight the new one over scale and alpha.
        tweens.Cancel(go, false);
        go.SetActive(true);
        // The tween callbacks hold a Ref and test it, since the renderer may be destroyed before
        // they run.
        Ref<SpriteRenderer> ring(flash);
        tweens.Value(&go, 0, 1, _lightCueTime)
            .SetEase(Ease::OutQuad)
            .OnUpdate([ring](float t) {
                if (!ring) return;
                // The ring grows from 0.4 to 2 while it fades out: at t = 0.5 its scale is 1.2 and
                // its alpha 0.5.
                ring->transform().SetLocalScale(Vec3(0.4f + 1.6f * t, 0.4f + 1.6f * t, 1));
                ring->SetAlpha(1 - t);
            })
            .OnComplete([ring] {
                if (ring) ring->gameObject().SetActive(false);
            });
    }
    if (TextUI* text = _lightText.get()) {
        text->transform().SetLocalPosition(_textRest);
        Ref<TextUI> label(text);
        // The fade times 0.2, 0.6 and 1.0 add up to 1.8, the length of the rise below, so both end
        // together.
        text->FadeIn(0.2f, 0, [label] {
            if (label) label->FadeOut(0.6f, 1.0f, nullptr);
        });
        // The text's own tweens are its fades: the rise runs on the checkpoint's object.
        const Vec3 from = _textRest;
        tweens.Value(&gameObject(), 0, CUE_RISE, 1.8f).SetEase(Ease::OutQuad).OnUpdate([label, from](float dy) {
            if (label) label->transform().SetLocalPosition(from + Vec3(0, dy, 0));
        });
    }
}

void CheckPointTrigger::Deactivate() {
    if (ParticleEmitter* p = _particleSystem.get()) p->SetEmitting(false);
    // Hides a flash that is still playing when another checkpoint takes over.
    if (SpriteRenderer* flash = _lightFlash.get()) flash->gameObject().SetActive(false);
    if (TextUI* text = _lightText.get()) _textRest = text->transform().localPosition();
    ShowLit(false);
}

void CheckPointTrigger::ShowLit(bool lit) {
    _lit = lit;
    if (GameObject* flame = _flame.get()) flame->SetActive(lit);
    SpriteRenderer* post = _post.get();
    if (!post) return;
    const AssetRef<Sprite>& sprite = lit ? _litSprite : _unlitSprite;
    // Without a sprite for this state the post keeps the one it has; the flame has switched by
    // then regardless.
    if (sprite) post->SetSprite(sprite);
}

}  // namespace hk
