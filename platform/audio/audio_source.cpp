/*
 * Plays one clip of its own on a mixer channel it holds, and overlapping one-shots on transient
 * channels, all through the engine's AudioService. The held channel is acquired at the first
 * start, kept through pauses and stops, and given back on destruction. Channel numbers are reused,
 * so each is paired with a token that shows whether it is still this source's. _state records what
 * was asked for, not what sounds: it stays Playing after a clip runs out, so isPlaying also asks
 * the mixer.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace hk {

// Rounds to the nearest step: 0.5 gives 64, 0.3 gives 38 (from 38.4), and anything above 1 gives
// 128.
int AudioSource::MixerVolume(float volume) {
    if (!(volume > 0)) return 0;  // NaN too
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

AudioService* AudioSource::Service() const { return gameObject().engine().GetService<AudioService>(); }

namespace {
// NaN needs its own test, because std::clamp compares with < and would pass it through.
float ClampVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }
}  // namespace

void AudioSource::OnCreate() { _volume = ClampVolume(_volume); }

void AudioSource::SetVolume(float volume) {
    _volume = ClampVolume(volume);
    AudioService* service = Service();
    if (!service) return;
    if (service->OwnsChannel(_channel, _channelToken)) service->SetChannelGain(_channel, _volume);
    // Pruning comes before the loop: an ended shot's channel may already belong to another source,
    // whose gain would change instead.
    PruneOneShots();
    for (const OneShot& shot : _oneShots) service->SetChannelGain(shot.channel, _volume * shot.scale);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing.
    if (clip == _clip.shared()) return;
    HaltClip();
    _state = State::Stopped;
    _clip = std::move(clip);
}

void AudioSource::Play() {
    if (!_clip) {
        _state = State::Stopped;
        return;
    }
    if (!isActiveAndEnabled()) {
        _state = _loop ? State::Playing : State::Stopped;
        return;
    }
    _state = State::Playing;
    StartClip();
}

void AudioSource::StartClip() {
    AudioService* service = Service();
    if (!service || !_clip) return;
    // A channel still owned is reused, so replaying restarts the clip on it. When audio is off the
    // result is -1, which OwnsChannel rejects everywhere else.
    if (!service->OwnsChannel(_channel, _channelToken)) _channel = service->AcquireChannel(false, _channelToken);
    if (_channel < 0) return;
    if (!service->PlayOnChannel(_channel, *_clip, _loop, _volume))
        Log::Warning("Cannot play '{}': {}", _clip->path(), Mix_GetError());
}

void AudioSource::HaltClip() {
    AudioService* service = Service();
    if (service && service->OwnsChannel(_channel, _channelToken)) service->HaltChannel(_channel);
}

void AudioSource::Pause() {
    if (!isActiveAndEnabled()) return;
    if (_state == State::Playing) _state = State::Paused;
    AudioService* service = Service();
    if (!service) return;
    if (service->OwnsChannel(_channel, _channelToken)) service->PauseChannel(_channel);
    PruneOneShots();
    for (const OneShot& shot : _oneShots) service->PauseChannel(shot.channel);
}

void AudioSource::UnPause() {
    if (!isActiveAndEnabled()) return;
    if (_state == State::Paused) _state = State::Playing;
    AudioService* service = Service();
    if (!service) return;
    if (service->OwnsChannel(_channel, _channelToken)) service->ResumeChannel(_channel);
    PruneOneShots();
    for (const OneShot& shot : _oneShots) service->ResumeChannel(shot.channel);
}

void AudioSource::Stop() {
    _state = State::Stopped;
    HaltClip();
    PruneOneShots();
    // Halting is enough here: a transient channel counts as free once it stops playing.
    if (AudioService* service = Service())
        for (const OneShot& shot : _oneShots) service->HaltChannel(shot.channel);
    _oneShots.clear();
}

bool AudioSource::isPlaying() const {
    if (_state != State::Playing || !_clip || !isActiveAndEnabled()) return false;
    AudioService* service = Service();
    // The chunk comparison makes sure that what sounds on the channel is this clip.
    return service && service->OwnsChannel(_channel, _channelToken) && service->ChannelPlaying(_channel) &&
           !service->ChannelPaused(_channel) && service->ChannelChunk(_channel) == _clip->chunk();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale, float pitch) {
    if (!clip || !isActiveAndEnabled()) return;
    AudioService* service = Service();
    if (!service) return;
    // Every use of the list looks past ended shots, so it is only kept from growing: pruned
    // when it has doubled, each check of a shot asking the mixer twice.
    if (_oneShots.size() >= _pruneAt) {
        PruneOneShots();
        // With 3 shots left the next pruning comes at 8, with 10 left at 20.
        _pruneAt = std::max<size_t>(8, 2 * _oneShots.size());
    }
    // The scale has no upper limit here and is stored apart from the volume, so SetVolume can
    // multiply afresh: volume 0.5 with scale 2 plays at gain 1.
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    uint64_t token = 0;
    const int channel = service->AcquireChannel(true, token);
    if (channel < 0) return;
    // A NaN or infinite pitch plays at 1; a finite one is held to 0.25..4, so 0.1 becomes 0.25.
    const float rate = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
    if (!service->PlayOnChannel(channel, *clip, false, _volume * scale, rate)) {
        Log::Warning("Cannot play '{}': {}", clip->path(), Mix_GetError());
        service->ReleaseChannel(channel, token);
        return;
    }
    // The chunk is read back after the start because a pitched shot may play a variant, not the
    // clip's own data.
    _oneShots.push_back({channel, token, scale, clip, service->ChannelChunk(channel)});
}

// The token fails once the channel is handed out again, the chunk once the mixer no longer holds
// this sound there.
bool AudioSource::OneShotLive(const OneShot& shot) const {
    AudioService* service = Service();
    return service && service->OwnsChannel(shot.channel, shot.token) && service->ChannelChunk(shot.channel) == shot.chunk;
}

void AudioSource::PruneOneShots() {
    std::erase_if(_oneShots, [this](const OneShot& shot) { return !OneShotLive(shot); });
}

std::vector<int> AudioSource::oneShotChannels() const {
    std::vector<int> channels;
    for (const OneShot& shot : _oneShots)
        if (OneShotLive(shot)) channels.push_back(shot.channel);
    return channels;
}

void AudioSource::OnEnable() {
    if (_state == State::Playing && _loop) StartClip();
}

void AudioSource::OnDisable() {
    HaltClip();
    // Playing is kept for a looping source as the mark by which OnEnable restarts it.
    if (!(_state == State::Playing && _loop)) _state = State::Stopped;
}

void AudioSource::OnDestroy() {
    Stop();
    // A held channel never returns to the pool by itself, so it must be released here; the call
    // does nothing if none was acquired.
    if (AudioService* service = Service()) service->ReleaseChannel(_channel, _channelToken);
    _channel = -1;
}

}  // namespace hk
