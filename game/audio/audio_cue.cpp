/*
 * Turns a moment of the run into one call on the AudioManager. OnEnable either waits for
 * onGameStarted or goes straight to Schedule, which plays at once or leaves a delayed call in
 * _pending. OnDisable undoes both, so a disabled cue neither hears the event nor plays late.
 */
#include "game/audio/audio_cue.h"

#include "game/audio/audio_manager.h"
#include "game/events/event_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/tween/tween_service.h"

namespace hk {

void AudioCue::RegisterType(TypeRegistry& r) {
    r.Enum<Sequence>("AudioCueSequence")
        .Value("Title", Sequence::Title)
        .Value("GameStart", Sequence::GameStart)
        .Value("Win", Sequence::Win)
        .Value("Lose", Sequence::Lose)
        .Value("Restart", Sequence::Restart);
    r.Enum<Moment>("AudioCueMoment").Value("Enabled", Moment::Enabled).Value("GameStarted", Moment::GameStarted);
    r.Component<AudioCue>("AudioCue")
        .Field("_sequence", &AudioCue::_sequence)
        .Field("_moment", &AudioCue::_moment)
        .Field("_volume", &AudioCue::_volume)
        .Field("_delay", &AudioCue::_delay)
        .Operation("Play", &AudioCue::Play);
}

void AudioCue::OnEnable() {
    if (_moment == Moment::GameStarted) EventManager::onGameStarted.Register(this, &AudioCue::OnGameStarted);
    else Schedule();
}

void AudioCue::OnDisable() {
    EventManager::onGameStarted.Unregister(this, &AudioCue::OnGameStarted);
    // Only a delayed cue has set _pending; without the cancel the sequence could still start after
    // its object was switched off.
    if (_pending) Tweens(gameObject().engine()).Cancel(_pending, false);
    _pending = {};
}

void AudioCue::OnGameStarted() { Schedule(); }

void AudioCue::Schedule() {
    if (_delay <= 0) {
        Play();
        return;
    }
    // The call captures a Ref rather than a bare this, so it does nothing if the cue is gone when
    // the delay ends.
    Ref<AudioCue> self(this);
    _pending = Tweens(gameObject().engine()).DelayedCall(&gameObject(), _delay, [self] {
        if (self) self->Play();
    }).id();
}

void AudioCue::Play() {
    AudioManager* audio = AudioManager::Instance.get();
    // With no manager the cue is dropped, not retried.
    if (!audio) return;
    switch (_sequence) {
        case Sequence::Title: audio->PlayTitle(_volume); break;
        case Sequence::GameStart: audio->PlayGameStart(_volume); break;
        case Sequence::Win: audio->PlayWin(_volume); break;
        case Sequence::Lose: audio->PlayLose(_volume); break;
        case Sequence::Restart: audio->PlayRestart(_volume); break;
    }
}

}  // namespace hk
