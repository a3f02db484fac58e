#pragma once
// The sound output: opens SDL_mixer, loads and caches clips, and hands mixer channels to
// audio sources. Audio runs on real time; the time scale never touches it.
//
// With no usable sound device it falls back to SDL's dummy driver by itself (one log line)
// and everything else behaves the same. If even that fails, audio is off: clips fail to load
// (null) and sources stay silent.

#include "platform/audio/audio_clip.h"
#include "platform/core/engine_service.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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
};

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

private:
    struct ChannelSlot {
        uint64_t token = 0;  // 0: free
        bool transient = false;
    };

    bool Open(const AudioConfig& config, bool dummy, std::string& why);
    void Close();

    bool _open = false;
    bool _audioSubsystem = false;  // we initialised SDL's audio subsystem
    std::string _driver;
    std::vector<ChannelSlot> _slots;
    uint64_t _nextToken = 1;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> _clips;  // by normalised path
};

}  // namespace hk
