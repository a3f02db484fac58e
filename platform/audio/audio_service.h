#pragma once
// The sound output: opens SDL_mixer, loads and caches clips, and hands mixer channels to
// audio sources. Audio runs on real time; the time scale never touches it.
//
// The mixer works in float at a fixed rate and channel count (SDL converts for the device, on
// the whole stream), so clips at that rate load untouched and loop without a seam. The channels
// are ours (ChannelMixer), each with a real gain; after the mix comes the master gain and a
// peak limiter, so the sum never clips.
//
// With no usable sound device it falls back to SDL's dummy driver by itself (one log line)
// and everything else behaves the same. If even that fails, audio is off: clips fail to load
// (null) and sources stay silent.

#include "platform/audio/audio_clip.h"
#include "platform/audio/channel_mixer.h"
#include "platform/core/engine_service.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

struct AudioConfig {
    /// Go straight to SDL's dummy driver (headless runs): no device is tried.
    bool dummyDriver = false;
    int frequency = 44100;
    int outputChannels = 2;
    int chunkSize = 1024;  // samples per mixing buffer
    /// A run nobody hears (headless): WAV clips, short and long, play silence of their length
    /// instead of being decoded, which costs neither the time nor the memory, and clips play at
    /// their own pitch (no pitched copies are made).
    bool silentClips = false;
    /// > 0: no device at all; the mixer runs this many seconds of sound per engine frame, as
    /// fast as the frames come. A headless capture of a whole run then takes as long as its
    /// frames do, and the sound lines up with them as played at that frame rate.
    double lockStepSeconds = 0;
};

class OutputLimiter;

class AudioService : public EngineService {
public:
    explicit AudioService(const AudioConfig& config = {});
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// The mixer is open (on a device or the dummy driver).
    bool isOpen() const { return _open; }
    /// SDL's name of the driver in use ("pulseaudio", "alsa", "dummy", ...); empty when off.
    const std::string& driverName() const { return _driver; }

    /// The clip at `path`, loaded on first request and shared after that. On failure returns
    /// null, logs an error naming the file and sets `error`; failures are not cached.
    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& path, std::string& error);
    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& path);
    /// Frees a clip's decoded samples while no channel plays it (paused counts as playing), so a
    /// long loop that is done with costs no memory; the next play decodes it again. False, and
    /// nothing freed, while it plays.
    bool ReleaseSamples(const AudioClip& clip);

    /// A mixer channel for a source. A held channel is the caller's until released; a transient
    /// one (for one-shots) goes back to the pool by itself once it stops playing. Returns -1
    /// when audio is off. `token` identifies this hand-out for OwnsChannel.
    int AcquireChannel(bool transient, uint64_t& token);
    /// The channel is still the one handed out with `token`.
    bool OwnsChannel(int channel, uint64_t token) const;
    /// Halts the channel and returns it to the pool, if `token` still owns it.
    void ReleaseChannel(int channel, uint64_t token);
    /// Mixer channels allocated so far.
    int channelCount() const { return static_cast<int>(_slots.size()); }

    /// Plays `clip` on `channel` from the start (once, or looping for ever) at a linear `gain`,
    /// `pitch` times faster and higher (AudioClip::Variant). False if the mixer refuses.
    bool PlayOnChannel(int channel, const AudioClip& clip, bool loop, float gain, float pitch = 1);
    /// The channel's linear gain from now on; the mixer glides to it over one buffer.
    void SetChannelGain(int channel, float gain);
    /// The gain last set on the channel (0 for a channel that does not exist).
    float ChannelGain(int channel) const;
    /// Stops the channel; it stays the holder's.
    void HaltChannel(int channel) { _mixer.Halt(channel); }
    void PauseChannel(int channel) { _mixer.Pause(channel); }
    void ResumeChannel(int channel) { _mixer.Resume(channel); }
    /// A sound is on the channel (paused counts).
    bool ChannelPlaying(int channel) const { return _mixer.Playing(channel); }
    bool ChannelPaused(int channel) const { return _mixer.Paused(channel); }
    /// What the channel plays (the clip's chunk or a pitched variant), null when nothing.
    const Mix_Chunk* ChannelChunk(int channel) const { return _mixer.Chunk(channel); }

    /// Linear gain after the mix, before the limiter.
    void SetMasterGain(float gain);
    float masterGain() const { return _masterGain.load(std::memory_order_relaxed); }

    /// Output frames per second and channels per frame, as mixed.
    int frequency() const { return _frequency; }
    int outputChannels() const { return _outputChannels; }

    /// Keeps a copy of the final output (interleaved float frames) from now on, for tests and
    /// measurements; TakeCapture hands over what was kept so far and keeps capturing.
    void StartCapture();
    std::vector<float> TakeCapture();
    void StopCapture();
    /// While capturing, also keeps stems: stem k (1 or 2) is the sum of the channels marked k
    /// here (after their gains and the master gain, before the limiter), say the music and the
    /// effects; 0 leaves a channel out of both.
    static constexpr int kStems = 2;
    void SetCaptureStem(int channel, int stem);
    /// Stem k kept so far, frame for frame beside TakeCapture's output; hands it over likewise.
    std::vector<float> TakeStemCapture(int stem);

    /// In lock-step: lets the mixer run the next frame's sound and waits until it has.
    void EndFrame() override;

private:
    struct ChannelSlot {
        uint64_t token = 0;  // 0: free
        bool transient = false;
    };
    bool Open(const AudioConfig& config, const char* driver, std::string& why);
    bool OpenLockStep(const AudioConfig& config, std::string& why);
    void Close();
    static void PostMix(void* self, uint8_t* stream, int bytes);
    void Master(float* samples, size_t frames);

    bool _open = false;
    bool _silentClips = false;
    bool _audioSubsystem = false;  // we initialised SDL's audio subsystem
    std::string _driver;
    std::vector<ChannelSlot> _slots;
    uint64_t _nextToken = 1;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> _clips;  // by normalised path
    ChannelMixer _mixer;
    int _frequency = 0;
    int _outputChannels = 0;
    std::atomic<float> _masterGain{1};
    float _masterNow = 1;  // mixing thread only
    std::unique_ptr<OutputLimiter> _limiter;
    std::mutex _captureMutex;
    bool _capturing = false;
    std::vector<float> _capture;
    std::vector<float> _stemCapture[kStems];
    std::vector<float> _stemMix[kStems];  // mixing thread only: this buffer's stems so far

    // Lock-step: SDL's file driver writes each mixed buffer into a pipe of ours that holds less
    // than one; reading a buffer out lets the mixer make the next, and the frame waits for that
    // before it goes on, so a frame's sounds start in the same buffer every run.
    int _pipe = -1;
    int _framesPerBuffer = 1;
    int _framesSinceBuffer = 0;
    std::mutex _stepMutex;
    uint64_t _buffersMixed = 0;  // guarded by _stepMutex
};

}  // namespace hk
