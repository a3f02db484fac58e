#pragma once
// The single owner of the game's sound: two music sources that take turns in cross-fades,
// an ambience source and an effects source, the stock clips, the two volume settings and mute.
//
// A cross-fade asked for while another runs replaces it: the source the running fade was
// bringing in becomes the current music at the volume it has reached, the one it was fading
// out is stopped, and the new fade starts from there. Asking again for the clip a running
// fade is bringing in changes nothing.
//
// With `_resumeMusic` the game music faded out is paused instead, and only the second source
// ever holds it so: coming back to it resumes it, anything else takes its place (and its
// samples go).

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/random.h"
#include "platform/core/signal.h"
#include "platform/data/asset_ref.h"

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace hk {

/// A sound clip from level data; two absent clips are the same clip.
using SoundClip = AssetRef<AudioClip>;

class TypeRegistry;

class AudioManager : public Behaviour {
public:
    static inline Ref<AudioManager> Instance;
    static constexpr float GLOBAL_MUSIC_VOL_SCALER = 0.065f;
    static inline const std::string SFX_KEY = "SfxVol";
    static inline const std::string MUSIC_KEY = "MusicVol";

    Ref<AudioSource> _bgmSource;
    Ref<AudioSource> _ambientBgmSource;
    Ref<AudioSource> _crossfadeBGM;
    Ref<AudioSource> _sfxSource;
    float _globalSfxVolume = 1;
    float _globalMusicVolume = 1;
    SoundClip _titleSfx, _gameStartSfx, _loseSfx, _winSfx, _restartSfx;
    SoundClip _titleMusic, _gameMusic, _ambientSound, _winMusic, _loseMusic;
    float _clickVolume = 0.2f;
    std::vector<SoundClip> _uiClickSfx;
    std::vector<SoundClip> _uiTransition;
    bool _mute = false;
    /// The game's master gain after the mix, in dB, set on the sound output when this manager
    /// takes over: the stock volumes leave the mix quiet (music at 0.065), this brings the whole
    /// game to a normal loudness, and the output's limiter keeps the peaks.
    float _outputGainDb = 0;
    /// Each effect plays a little higher or lower, by up to this many cents either way, and a
    /// little louder or softer, by up to `_levelVariation` dB either way, so no two plays are
    /// sample-identical. The draws come from a source of their own, seeded with the run, so they
    /// never touch the game's random numbers (and so its physics) and a replay sounds the same.
    float _pitchVariation = 0;
    float _levelVariation = 0;
    /// The game music faded out for another piece waits, paused where it was, and a cross-fade
    /// back to it carries on from there instead of from its first bar: it goes on across the
    /// dragon's room. A new run still starts it from the top.
    bool _resumeMusic = false;

    /// Each effect as it starts: the clip, its volume on the effects source, its pitch (1 as
    /// recorded) and whether it was picked from a list of takes; for meters and tests.
    Signal<const AudioClip&, float, float, bool> onOneShot;

    void ToggleMute();
    void PlayOneShot(const SoundClip& clip, float volume);
    void PlayAmbient(const SoundClip& clip, float volume);
    void PlayOneShot(const std::vector<SoundClip>& clips, float volume);
    void PlayTitle(float volume);
    void PlayGameStart(float volume);
    void PlayWin(float volume);
    void PlayLose(float volume);
    void PlayRestart(float volume);
    void PlayUIClick();
    void PlayUITransition(float volume);
    void CrossFadeMusic(const SoundClip& music, float volume, float time);
    /// Pauses `targetSource` when `clip` is absent; otherwise plays `clip` on it from the start.
    void Play(AudioSource& targetSource, const SoundClip& clip, float volume);
    void RestoreAudioSettings();
    void SaveAudioSettings();

    bool isCrossFading() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    Routine HandleCrossFadeMusic(SoundClip music, float volume, float time);

private:
    void AbandonCrossFade();
    /// Stops the music going out (or keeps it for later, see KeepForLater) and gives its samples
    /// back unless the incoming source plays the same piece; the incoming source becomes the music.
    void RetireOutgoingMusic();
    /// With `_resumeMusic`, pauses an outgoing piece to come back to; false when it is to go.
    bool KeepForLater(AudioSource& outgoing);
    /// Starts `music` on `source` at volume 0, resuming it there if it was kept for later.
    void BringIn(AudioSource& source, const SoundClip& music);

    RoutineHandle _crossFade;
    SoundClip _crossFadeTarget;
    /// Pitch and level variation, and the takes played last, start again with every new game
    /// (a restart plays as the program's start, sounds included).
    void StartVariationAfresh();
    void OnDestroy() override;

    RandomSource _variation;
    /// The take each set of takes played last, so the next is another: by the clips, so two
    /// lists of the same takes (one per knight) share it.
    std::map<std::vector<const AudioClip*>, int> _lastTake;
    std::vector<const AudioClip*> _takes;  // scratch: the key looked up
    bool _picking = false;
    Signal<>::Id _afresh = 0;
};

}  // namespace hk
