/*
 * Plays the game's effects, ambience and music, and stores the volume settings. Stock sequences
 * such as PlayWin fire an effect through PlayOneShot and hand their music to CrossFadeMusic, which
 * runs HandleCrossFadeMusic as a routine. That routine starts the new piece on _crossfadeBGM,
 * moves the two volumes frame by frame, and ends in RetireOutgoingMusic, which swaps the two refs,
 * so _bgmSource names the current music between fades. A fade cut short goes through the same
 * swap. OnCreate has to run first, since it claims Instance and seeds the variation.
 */
#include "game/audio/audio_manager.h"

#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/data/type_registry.h"
#include "platform/core/random.h"
#include "platform/core/routine_scheduler.h"
#include "platform/settings/settings_store.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hk {

void AudioManager::RegisterType(TypeRegistry& r) {
    r.Component<AudioManager>("AudioManager")
        .Field("_bgmSource", &AudioManager::_bgmSource)
        .Field("_ambientBgmSource", &AudioManager::_ambientBgmSource)
        .Field("_crossfadeBGM", &AudioManager::_crossfadeBGM)
        .Field("_sfxSource", &AudioManager::_sfxSource)
        .Field("_globalSfxVolume", &AudioManager::_globalSfxVolume)
        .Field("_globalMusicVolume", &AudioManager::_globalMusicVolume)
        .Field("_titleSfx", &AudioManager::_titleSfx)
        .Field("_gameStartSfx", &AudioManager::_gameStartSfx)
        .Field("_loseSfx", &AudioManager::_loseSfx)
        .Field("_winSfx", &AudioManager::_winSfx)
        .Field("_restartSfx", &AudioManager::_restartSfx)
        .Field("_titleMusic", &AudioManager::_titleMusic)
        .Field("_gameMusic", &AudioManager::_gameMusic)
        .Field("_ambientSound", &AudioManager::_ambientSound)
        .Field("_winMusic", &AudioManager::_winMusic)
        .Field("_loseMusic", &AudioManager::_loseMusic)
        .Field("_clickVolume", &AudioManager::_clickVolume)
        .Field("_uiClickSfx", &AudioManager::_uiClickSfx)
        .Field("_uiTransition", &AudioManager::_uiTransition)
        .Field("_outputGainDb", &AudioManager::_outputGainDb)
        .Field("_pitchVariation", &AudioManager::_pitchVariation)
        .Field("_levelVariation", &AudioManager::_levelVariation)
        .Field("_resumeMusic", &AudioManager::_resumeMusic)
        .Operation("ToggleMute", &AudioManager::ToggleMute)
        .Operation("PlayTitle", &AudioManager::PlayTitle)
        .Operation("PlayGameStart", &AudioManager::PlayGameStart)
        .Operation("PlayWin", &AudioManager::PlayWin)
        .Operation("PlayLose", &AudioManager::PlayLose)
        .Operation("PlayRestart", &AudioManager::PlayRestart)
        .Operation("PlayUIClick", &AudioManager::PlayUIClick)
        .Operation("PlayUITransition", &AudioManager::PlayUITransition)
        .Operation("RestoreAudioSettings", &AudioManager::RestoreAudioSettings)
        .Operation("SaveAudioSettings", &AudioManager::SaveAudioSettings);
}

// The first manager created keeps Instance; a later one, for instance from a reloaded scene,
// destroys its own object and returns before it subscribes or changes the output.
void AudioManager::OnCreate() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    StartVariationAfresh();
    // A restart plays as the program's start: the same takes at the same pitches.
    Ref<AudioManager> self(this);
    _afresh = gameObject().engine().onStartAfresh.Add([self] {
        if (self) self->StartVariationAfresh();
    });
    transform().SetParent(nullptr);
    gameObject().SetSurvivesLoads();
    // Decibels become a linear factor: 0 dB gives 1, and 6 dB gives 10^0.3, about 2.
    if (AudioService* output = gameObject().engine().GetService<AudioService>())
        output->SetMasterGain(std::pow(10.0f, _outputGainDb / 20));
}

void AudioManager::StartVariationAfresh() {
    // The same run seed gives the same series of pitches and levels. The last takes are forgotten
    // too, or the old game would rule a take out of the new one's first pick.
    _variation.Seed(gameObject().engine().config().seed ^ 0x5eed0fa11a9e5ULL);
    _lastTake.clear();
    // A piece kept to resume belongs to the game that is over: the new one starts its music anew.
    for (const Ref<AudioSource>* s : {&_bgmSource, &_crossfadeBGM}) {
        AudioSource* source = s->get();
        if (!source || !source->isPaused() || !source->clip()) continue;
        const std::shared_ptr<AudioClip> kept = source->clip();
        source->Stop();
        if (AudioService* audio = gameObject().engine().GetService<AudioService>()) audio->ReleaseSamples(*kept);
    }
}

void AudioManager::OnDestroy() {
    // A duplicate destroyed by OnCreate must not clear the Instance that belongs to the first
    // manager.
    if (Instance.get() != this) return;
    gameObject().engine().onStartAfresh.Remove(_afresh);
    Instance = nullptr;
}

void AudioManager::OnStart() { RestoreAudioSettings(); }

void AudioManager::RestoreAudioSettings() {
    _globalSfxVolume = Settings().GetFloat(SFX_KEY, 1);
    _globalMusicVolume = Settings().GetFloat(MUSIC_KEY, 1);
}

void AudioManager::SaveAudioSettings() {
    if (_bgmSource) _bgmSource->SetVolume(_globalMusicVolume * GLOBAL_MUSIC_VOL_SCALER);
    Settings().SetFloat(SFX_KEY, _globalSfxVolume);
    Settings().SetFloat(MUSIC_KEY, _globalMusicVolume);
}

// Switches the sources off or on. PlayOneShot and PlayAmbient also test _mute, while
// CrossFadeMusic does not, so the choice of current music still moves on while muted.
void AudioManager::ToggleMute() {
    _mute = !_mute;
    for (const Ref<AudioSource>* s : {&_bgmSource, &_ambientBgmSource, &_crossfadeBGM, &_sfxSource})
        if (AudioSource* src = s->get()) src->SetEnabled(!_mute);
}

void AudioManager::PlayOneShot(const SoundClip& clip, float volume) {
    if (_mute || !clip || !_sfxSource) return;
    // Pitch in steps of 5 cents: finer is not heard.
    const float cents = _pitchVariation > 0 ? std::round(_variation.Range(-_pitchVariation, _pitchVariation) / 5) * 5 : 0.0f;
    const float db = _levelVariation > 0 ? _variation.Range(-_levelVariation, _levelVariation) : 0.0f;
    // For example, a draw of 23 cents was rounded to 25, a pitch of 2^(25/1200), about 1.015; a
    // draw of 0 dB leaves the level alone.
    const float pitch = std::exp2(cents / 1200), level = _globalSfxVolume * volume * std::pow(10.0f, db / 20);
    _sfxSource->PlayOneShot(clip.shared(), level, pitch);
    onOneShot.Invoke(*clip, level, pitch, _picking);
}

// Picks one take and plays it through the single-clip overload. The pick comes from Random, not
// from _variation, and is made before the mute test, so muting does not change how many picks are
// drawn.
void AudioManager::PlayOneShot(const std::vector<SoundClip>& clips, float volume) {
    if (clips.empty()) return;
    const int n = static_cast<int>(clips.size());
    // The key is built in a list kept for it: a pick-up's sound allocates nothing once its
    // takes have been played.
    _takes.clear();
    for (const SoundClip& c : clips) _takes.push_back(c.get());
    auto found = _lastTake.find(_takes);
    if (found == _lastTake.end()) found = _lastTake.try_emplace(_takes, -1).first;
    // One draw either way; with two takes or more, the one played last is left out of it.
    int& last = found->second;
    const bool skip = n > 1 && last >= 0 && last < n;
    // With three takes and last at 1, the draw is 0 or 1; 0 stays and 1 moves up to 2, so take 1
    // cannot repeat. A new set has last at -1 and draws from the whole list.
    int pick = Random::Range(0, skip ? n - 1 : n);
    if (skip && pick >= last) ++pick;
    last = pick;
    _picking = true;
    PlayOneShot(clips[static_cast<size_t>(pick)], volume);
    _picking = false;
}

void AudioManager::Play(AudioSource& targetSource, const SoundClip& clip, float volume) {
    if (!clip) {
        targetSource.Pause();
        return;
    }
    targetSource.SetVolume(_globalSfxVolume * volume);
    targetSource.SetClip(clip.shared());
    targetSource.Play();
}

void AudioManager::PlayAmbient(const SoundClip& clip, float volume) {
    if (_mute) return;
    // An absent clip falls back to _ambientSound; if that is absent too, the source is left as it
    // is.
    const SoundClip& chosen = clip ? clip : _ambientSound;
    if (!chosen || !_ambientBgmSource) return;
    Play(*_ambientBgmSource, chosen, _globalSfxVolume * volume);
}

void AudioManager::PlayTitle(float volume) {
    PlayOneShot(_titleSfx, volume);
    if (_ambientBgmSource) _ambientBgmSource->Stop();
    CrossFadeMusic(_titleMusic, 1, 1);
}

void AudioManager::PlayGameStart(float volume) {
    // A new run's music begins at its first bar, not where the last run left it.
    if (_crossfadeBGM && _crossfadeBGM->isPaused() && _gameMusic && _crossfadeBGM->clip() == _gameMusic.shared())
        _crossfadeBGM->Stop();
    PlayOneShot(_gameStartSfx, volume);
    PlayAmbient(_ambientSound, 0.1f);
    // If the game music is already on _bgmSource and no fade runs, CrossFadeMusic returns early
    // and it plays on.
    CrossFadeMusic(_gameMusic, 1, 1);
}

void AudioManager::PlayWin(float volume) {
    PlayOneShot(_winSfx, volume);
    CrossFadeMusic(_winMusic, 1, 1);
}

void AudioManager::PlayLose(float volume) {
    PlayOneShot(_loseSfx, volume);
    CrossFadeMusic(_loseMusic, 1, 1);
}

void AudioManager::PlayRestart(float volume) {
    // Effects still sounding are cut first; done after PlayOneShot, this would cut the restart
    // effect too.
    if (_sfxSource) _sfxSource->Stop();
    PlayOneShot(_restartSfx, volume);
    if (_bgmSource && _bgmSource->isPaused()) _bgmSource->UnPause();
}

void AudioManager::PlayUIClick() { PlayOneShot(_uiClickSfx, _clickVolume); }

void AudioManager::PlayUITransition(float volume) { PlayOneShot(_uiTransition, volume); }

bool AudioManager::isCrossFading() const {
    return _crossFade && gameObject().engine().routines().IsRunning(_crossFade);
}

void AudioManager::AbandonCrossFade() {
    // The routine has to stop before the swap: it reads both source members afresh each frame and
    // would otherwise drive the wrong ones.
    StopRoutine(_crossFade);
    _crossFade = {};
    // The source being brought in is the music now, at the volume it reached.
    RetireOutgoingMusic();
}

bool AudioManager::KeepForLater(AudioSource& outgoing) {
    // Only the game music: the others are short visits, and a minute of music is megabytes.
    if (!_resumeMusic || !outgoing.clip() || !_gameMusic || outgoing.clip() != _gameMusic.shared()) return false;
    outgoing.Pause();
    return true;
}

void AudioManager::BringIn(AudioSource& source, const SoundClip& music) {
    if (music && source.isPaused() && source.clip() == music.shared()) {
        source.SetVolume(0);
        source.UnPause();
        return;
    }
    // Read before Play puts the new clip on the source, after which the paused piece could no
    // longer be found there.
    const std::shared_ptr<AudioClip> kept = music && source.isPaused() ? source.clip() : nullptr;
    Play(source, music, 0);
    // The piece kept there is let go for good: its samples go back unless it is still heard.
    if (kept && !(_bgmSource && _bgmSource->clip() == kept))
        if (AudioService* audio = gameObject().engine().GetService<AudioService>()) audio->ReleaseSamples(*kept);
}

// Say the title is playing, the game music is half faded in, and the win music is asked for: the
// game music becomes current at the volume it reached, the title is stopped, and the win music
// fades in against it.
void AudioManager::CrossFadeMusic(const SoundClip& music, float volume, float time) {
    if (isCrossFading()) {
        if (_crossFadeTarget.get() == music.get()) return;
        AbandonCrossFade();
    }
    // Read only now, because AbandonCrossFade may just have swapped the sources.
    const AudioClip* current = _bgmSource ? _bgmSource->clip().get() : nullptr;
    if (current == music.get()) return;
    _crossFadeTarget = music;
    _crossFade = StartRoutine(HandleCrossFadeMusic(music, volume, time));
}

// Takes the clip by value, because the coroutine runs on after the caller's reference may have
// gone.
Routine AudioManager::HandleCrossFadeMusic(SoundClip music, float volume, float time) {
    float timer = 0;
    if (_crossfadeBGM) BringIn(*_crossfadeBGM, music);
    const float startVolume = _bgmSource ? _bgmSource->volume() : 0;
    // Sums of frame times fall a hair short of round numbers; don't run a frame over.
    constexpr float kSlack = 1e-5f;
    while (timer < time - kSlack) {
        timer += Time::DeltaTime();
        // The last frame, within the slack, forces p to exactly 1, so the outgoing piece ends at 0
        // and the incoming one at its full level: 0.065 when volume and setting are both 1.
        const float p = timer >= time - kSlack ? 1.0f : std::clamp(timer / time, 0.0f, 1.0f);
        if (_bgmSource) _bgmSource->SetVolume(startVolume + (0 - startVolume) * p);
        if (_crossfadeBGM) _crossfadeBGM->SetVolume(volume * _globalMusicVolume * GLOBAL_MUSIC_VOL_SCALER * p);
        co_await WaitForEndOfFrame();
    }
    RetireOutgoingMusic();
    _crossFade = {};
}

void AudioManager::RetireOutgoingMusic() {
    if (_bgmSource && !KeepForLater(*_bgmSource)) {
        _bgmSource->Stop();
        // A piece faded out gives its samples back (a minute of music is megabytes); it is
        // decoded again if it comes back.
        const std::shared_ptr<AudioClip> old = _bgmSource->clip();
        // Both sources can hold the same clip, and releasing it would take the samples from the
        // one being brought in.
        const bool stillPlaying = _crossfadeBGM && _crossfadeBGM->clip() == old;
        if (old && !stillPlaying)
            if (AudioService* audio = gameObject().engine().GetService<AudioService>()) audio->ReleaseSamples(*old);
    }
    // Swapped even when the old piece was only paused, which is why BringIn and PlayGameStart look
    // for it on _crossfadeBGM.
    std::swap(_bgmSource, _crossfadeBGM);
}

}  // namespace hk
