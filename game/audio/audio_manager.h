#pragma once
// The single owner of the game's sound: two music sources that take turns in cross-fades,
// an ambience source and an effects source, the stock clips, the two volume settings and mute.
//
// A cross-fade asked for while another runs replaces it: the source the running fade was
// bringing in becomes the current music at the volume it has reached, the one it was fading
// out is stopped, and the new fade starts from there. Asking again for the clip a running
// fade is bringing in changes nothing.

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"

#include <memory>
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
    /// Stops the music going out and gives its samples back unless the incoming source plays the
    /// same piece; the incoming source becomes the music.
    void RetireOutgoingMusic();

    RoutineHandle _crossFade;
    SoundClip _crossFadeTarget;
};

}  // namespace hk
