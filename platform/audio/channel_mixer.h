#pragma once
// The sound's channels, mixed by us into SDL_mixer's stream after its own channels (which we
// leave silent). Each channel plays a chunk once or looping, pauses, and has a real gain,
// ramped over a mixing buffer, instead of the mixer's 129 volume steps.
//
// SDL_mixer drops a channel's effects whenever a play ends, so a gain kept as its effect had to
// be registered again (an allocation) for every sound played; here a channel's state is ours
// and lasts. The sum is the one SDL_mixer makes: channels in order, each added in float.
//
// A sound at another pitch is resampled as it plays (a windowed sinc, made for the small changes
// that keep repeated sounds from being alike), so no copy of it is made.
//
// Calls come from the game's thread, Mix from the mixing thread; a lock keeps them apart.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct Mix_Chunk;

namespace hk {

class ChannelMixer {
public:
    /// Samples per frame of the stream and of every chunk (they are in the mixer's format).
    explicit ChannelMixer(int frameChannels = 2) : _frameChannels(frameChannels) {}
    void SetFrameChannels(int frameChannels);
    /// Channels from 0 to count - 1; growing keeps what plays.
    void Grow(int count);
    int count() const;

    /// Plays `chunk` (in the mixer's format) from the start, once or looping for ever, at a
    /// linear `gain` from its first sample on, `pitch` times faster and higher.
    void Play(int channel, const Mix_Chunk* chunk, bool loop, float gain, float pitch = 1);
    /// Stops the channel (-1: every channel).
    void Halt(int channel);
    void Pause(int channel);
    void Resume(int channel);
    /// A chunk is on the channel (paused counts).
    bool Playing(int channel) const;
    bool Paused(int channel) const;
    /// What plays on the channel, null when nothing does.
    const Mix_Chunk* Chunk(int channel) const;
    /// Some channel plays `chunk` (paused counts).
    bool Plays(const Mix_Chunk* chunk) const;
    /// The first channel for which `pick(channel, playing)` holds, -1 when none: one look under
    /// the lock, where asking each channel would take it once apiece.
    template <class Pick>
    int Find(Pick&& pick) const {
        std::lock_guard lock(_mutex);
        for (size_t i = 0; i < _channels.size(); ++i)
            if (pick(static_cast<int>(i), _channels[i].chunk != nullptr)) return static_cast<int>(i);
        return -1;
    }

    /// The channel's gain from now on; the mix glides to it over one buffer.
    void SetGain(int channel, float gain);
    float Gain(int channel) const;
    /// The stem (1 or 2, 0 none) the channel's sound is also added to in Mix.
    void SetStem(int channel, int stem);

    /// Mixing thread: adds every playing channel to `stream` (`samples` interleaved floats) and
    /// to its stem in `stems` (each `samples` long).
    void Mix(float* stream, size_t samples, std::vector<float>* stems, int stemCount);

private:
    struct Channel {
        const Mix_Chunk* chunk = nullptr;
        size_t at = 0;  // samples played (at the clip's own pitch)
        double position = 0;  // frames into the chunk (at another pitch)
        double pitch = 1;
        bool loop = false;
        bool paused = false;
        float target = 1;
        float current = 1;  // as the last buffer ended
        int stem = 0;
    };
    static void Ramp(Channel& c, float* samples, size_t n);
    // Into `out` (at most `samples`), at the channel's pitch; returns the samples made.
    size_t Resample(Channel& c, float* out, size_t samples) const;
    Channel* At(int channel);
    const Channel* At(int channel) const;

    int _frameChannels;
    mutable std::mutex _mutex;
    std::vector<Channel> _channels;
    std::vector<float> _scratch;  // mixing thread only
};

}  // namespace hk
