#pragma once
// A sound emitter on a scene object: one clip of its own (play, pause, resume, stop, loop)
// plus any number of overlapping one-shots. It plays through the engine's AudioService;
// without one it is silent.
//
// Enabling rules:
// - Disabling the component, or deactivating its object, silences the source's own clip.
//   One-shots already playing are not cut, so a click that triggered the mute still sounds.
// - A looping source that was playing when it went silent starts its clip again from the
//   start when it is enabled again. Any other source (not looping, or paused) is stopped.
// - Play on a silenced source only marks a looping source as playing, so it starts when it
//   is enabled again; a non-looping one does not play. Pause, UnPause and PlayOneShot on a
//   silenced source do nothing.
//
// A volume from level data is clamped at creation.

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/data/asset_ref.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hk {

class AudioService;
class TypeRegistry;

class AudioSource : public Component {
public:
    /// Level data: _clip (a sound path), _volume, _loop; operations Play, Pause, UnPause, Stop.
    static void RegisterType(TypeRegistry& r);

    /// Linear 0..1 (clamped), applied at once to the clip and to one-shots still playing, as an
    /// exact gain that glides over one mixing buffer.
    float volume() const { return _volume; }
    void SetVolume(float volume);
    /// Takes effect at the next Play.
    bool loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    /// Changing the clip stops the source's own clip (not its one-shots).
    const std::shared_ptr<AudioClip>& clip() const { return _clip.shared(); }
    void SetClip(std::shared_ptr<AudioClip> clip);
    /// The clip with the path it was loaded from (empty for a clip set from code).
    const AssetRef<AudioClip>& clipAsset() const { return _clip; }

    /// Plays the clip from the start (nothing without a clip).
    void Play();
    /// Pauses the clip and the one-shots; UnPause resumes them where they were.
    void Pause();
    void UnPause();
    /// Stops the clip and cuts every one-shot.
    void Stop();
    /// The clip is audible now: played, not paused, not finished, source enabled.
    bool isPlaying() const;
    bool isPaused() const { return _state == State::Paused; }

    /// Plays `clip` once over whatever already plays here, at volume() × `volumeScale` and
    /// `pitch` times faster and higher; a later SetVolume keeps that factor.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1, float pitch = 1);

    /// SDL_mixer's 0..128 channel volume for a linear 0..1 volume (rounded, clamped). Sources
    /// play at the exact gain instead (AudioService::SetChannelGain); this is its coarse twin.
    static int MixerVolume(float volume);
    /// The mixer channel of the clip, -1 before the first Play.
    int channel() const { return _channel; }
    /// Mixer channels of the one-shots still playing.
    std::vector<int> oneShotChannels() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class State : uint8_t { Stopped, Playing, Paused };
    struct OneShot {
        int channel;
        uint64_t token;
        float scale;
        std::shared_ptr<AudioClip> clip;  // kept alive while it may still play
        const Mix_Chunk* chunk;           // what the mixer plays: the clip or a pitched variant
    };

    AudioService* Service() const;
    void StartClip();
    void HaltClip();
    void PruneOneShots();
    bool OneShotLive(const OneShot& shot) const;

    float _volume = 1;
    bool _loop = false;
    AssetRef<AudioClip> _clip;
    State _state = State::Stopped;
    int _channel = -1;
    uint64_t _channelToken = 0;
    std::vector<OneShot> _oneShots;
    size_t _pruneAt = 8;  // PlayOneShot prunes the list once it is this long
};

}  // namespace hk
