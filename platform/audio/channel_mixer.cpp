/*
 * Adds the sounds of a set of channels to a float stream. The control calls only change a
 * channel's state under the lock; Mix holds the same lock for a whole buffer, so a change is heard
 * from the next buffer on. A null chunk marks a channel as idle. At pitch 1 Mix copies samples and
 * advances `at`; at other pitches Resample interpolates and advances `position`; both then go
 * through Ramp for the gain. Channels hold plain pointers that Mix reads through, so a chunk must
 * outlive its playing: halt it before freeing it.
 */
#include "platform/audio/channel_mixer.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace hk {

namespace {

// The resampler's kernel: kTaps samples around the point, at kPhases points between two
// samples, cut off a little under half the rate and windowed (Blackman), each phase summing to 1.
constexpr int kTaps = 8;
// The point's fraction is cut down to a multiple of 1/1024: a position of 10.5 uses phase 512
// around frame 10.
constexpr int kPhases = 1024;
constexpr double kCutoff = 0.9;

using Kernel = std::array<std::array<float, kTaps>, kPhases>;

// A function-local static, so the first call builds the table and later ones just return it, from
// either thread.
const Kernel& ResampleKernel() {
    static const Kernel kernel = [] {
        Kernel k{};
        for (int p = 0; p < kPhases; ++p) {
            const double f = static_cast<double>(p) / kPhases;
            double sum = 0;
            std::array<double, kTaps> h{};
            for (int j = 0; j < kTaps; ++j) {
                // Distance from the point to the tap. At phase 512 taps 3 and 4 lie at -0.5 and
                // 0.5; at phase 0 tap 3 lies at exactly 0, where sin(x) / x would divide zero by
                // zero, hence the special case below.
                const double t = static_cast<double>(j - (kTaps / 2 - 1)) - f;  // taps -3 .. 4
                const double x = std::numbers::pi * kCutoff * t;
                const double sinc = t == 0 ? 1 : std::sin(x) / x;
                const double w = (t + kTaps / 2.0) / kTaps;  // 0 .. 1 across the taps
                const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) + 0.08 * std::cos(4 * std::numbers::pi * w);
                h[static_cast<size_t>(j)] = sinc * window;
                sum += h[static_cast<size_t>(j)];
            }
            // Dividing by the sum keeps a constant signal at its level in every phase; otherwise
            // the volume would ripple as the phase changes.
            for (int j = 0; j < kTaps; ++j) k[static_cast<size_t>(p)][static_cast<size_t>(j)] = static_cast<float>(h[static_cast<size_t>(j)] / sum);
        }
        return k;
    }();
    return kernel;
}

}  // namespace

void ChannelMixer::SetFrameChannels(int frameChannels) {
    std::lock_guard lock(_mutex);
    _frameChannels = std::max(frameChannels, 1);
}

void ChannelMixer::Grow(int count) {
    std::lock_guard lock(_mutex);
    // Grows only. The resize may move the channels, so a pointer from At holds good only while the
    // lock is held.
    if (count > static_cast<int>(_channels.size())) _channels.resize(static_cast<size_t>(count));
}

int ChannelMixer::count() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_channels.size());
}

// The caller must hold `_mutex`. Null for a number out of range, -1 included, which lets the calls
// below ignore bad channels.
ChannelMixer::Channel* ChannelMixer::At(int channel) {
    return channel >= 0 && channel < static_cast<int>(_channels.size()) ? &_channels[static_cast<size_t>(channel)]
                                                                        : nullptr;
}

const ChannelMixer::Channel* ChannelMixer::At(int channel) const {
    return const_cast<ChannelMixer*>(this)->At(channel);
}

void ChannelMixer::Play(int channel, const Mix_Chunk* chunk, bool loop, float gain, float pitch) {
    ResampleKernel();  // made once, here rather than on the mixing thread
    std::lock_guard lock(_mutex);
    Channel* c = At(channel);
    if (!c) return;
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(_frameChannels);
    // A chunk shorter than one frame (8 bytes in stereo) counts as no sound: with a length of zero
    // a looping channel would keep Mix going round for ever, and Resample would take a remainder
    // by zero.
    c->chunk = chunk && chunk->alen >= frameBytes ? chunk : nullptr;
    c->at = 0;
    c->position = 0;
    // Zero, negative, infinite and NaN pitches fall back to 1, so `position` moves forward by a
    // finite step.
    c->pitch = std::isfinite(pitch) && pitch > 0 ? pitch : 1;
    c->loop = loop;
    c->paused = false;
    // Both gains are set, so a new sound starts at its level without gliding from the last one's.
    // The stem stays as SetStem left it.
    c->target = c->current = gain;
}

void ChannelMixer::Halt(int channel) {
    std::lock_guard lock(_mutex);
    if (channel == -1) {
        // Gain and stem outlast a halt; the sound is cut without a fade.
        for (Channel& c : _channels) c.chunk = nullptr, c.paused = false;
    } else if (Channel* c = At(channel)) {
        c->chunk = nullptr;
        c->paused = false;
    }
}

void ChannelMixer::Pause(int channel) {
    std::lock_guard lock(_mutex);
    if (Channel* c = At(channel); c && c->chunk) c->paused = true;
}

void ChannelMixer::Resume(int channel) {
    std::lock_guard lock(_mutex);
    // The place in the chunk was kept, so the sound goes on from where it paused.
    if (Channel* c = At(channel)) c->paused = false;
}

bool ChannelMixer::Playing(int channel) const {
    std::lock_guard lock(_mutex);
    const Channel* c = At(channel);
    // Turns false without a Halt too: the mix clears the chunk when a one-shot sound runs out.
    return c && c->chunk;
}

bool ChannelMixer::Paused(int channel) const {
    std::lock_guard lock(_mutex);
    const Channel* c = At(channel);
    return c && c->chunk && c->paused;
}

const Mix_Chunk* ChannelMixer::Chunk(int channel) const {
    std::lock_guard lock(_mutex);
    const Channel* c = At(channel);
    return c ? c->chunk : nullptr;
}

bool ChannelMixer::Plays(const Mix_Chunk* chunk) const {
    std::lock_guard lock(_mutex);
    // Idle channels hold null, so without the first test a null `chunk` would match them.
    return chunk && std::any_of(_channels.begin(), _channels.end(), [&](const Channel& c) { return c.chunk == chunk; });
}

void ChannelMixer::SetGain(int channel, float gain) {
    std::lock_guard lock(_mutex);
    // Moves the target alone; Ramp brings the heard gain after it. On a paused channel the glide
    // waits until it is mixed again.
    if (Channel* c = At(channel)) c->target = gain;
}

float ChannelMixer::Gain(int channel) const {
    std::lock_guard lock(_mutex);
    const Channel* c = At(channel);
    return c ? c->target : 0;
}

void ChannelMixer::SetStem(int channel, int stem) {
    std::lock_guard lock(_mutex);
    if (Channel* c = At(channel)) c->stem = stem;
}

// Each piece of a buffer (a loop comes round within one) glides from where the last ended to
// the target: a fade made of per-frame steps has no zipper in it.
void ChannelMixer::Ramp(Channel& c, float* s, size_t n) {
    if (c.target == c.current) {
        for (size_t i = 0; i < n; ++i) s[i] *= c.target;
        return;
    }
    // From 1 to 0 over 4 samples the factors are 0.75, 0.5, 0.25 and 0.
    const float step = (c.target - c.current) / static_cast<float>(std::max<size_t>(n, 1));
    float now = c.current;
    for (size_t i = 0; i < n; ++i) {
        now += step;
        s[i] *= now;
    }
    // Set outright, since the added steps may miss the target by a rounding error and the equality
    // test above would then fail next time.
    c.current = c.target;
}

size_t ChannelMixer::Resample(Channel& c, float* out, size_t samples) const {
    const Kernel& kernel = ResampleKernel();
    const auto* from = reinterpret_cast<const float*>(c.chunk->abuf);
    const int channels = _frameChannels;
    // Whole frames only. Signed, because the taps before the first frame have negative numbers.
    const auto frames = static_cast<long>(c.chunk->alen / (sizeof(float) * static_cast<size_t>(channels)));
    // Outside the chunk: silence, or round the loop.
    const auto sample = [&](long frame, int k) -> float {
        if (frame < 0 || frame >= frames) {
            if (!c.loop) return 0;
            // The second remainder is for negative frames: in a chunk of 100, -1 becomes 99.
            frame = ((frame % frames) + frames) % frames;
        }
        return from[frame * channels + k];
    };
    size_t made = 0;
    for (; made + static_cast<size_t>(channels) <= samples; made += static_cast<size_t>(channels)) {
        if (c.position >= static_cast<double>(frames)) {
            if (!c.loop) {
                c.chunk = nullptr;
                break;
            }
            // Keeps the fraction, so the loop has no jump in timing: 100.25 in a chunk of 100 goes
            // on at 0.25.
            c.position = std::fmod(c.position, static_cast<double>(frames));
        }
        const auto whole = static_cast<long>(c.position);
        const int phase = std::min(kPhases - 1, static_cast<int>((c.position - static_cast<double>(whole)) * kPhases));
        const std::array<float, kTaps>& h = kernel[static_cast<size_t>(phase)];
        const long first = whole - (kTaps / 2 - 1);
        // Away from the chunk's ends all eight taps can be read directly, without the range test
        // in `sample`. At frame 10 they are frames 7 to 14.
        const bool inside = first >= 0 && first + kTaps <= frames;
        for (int k = 0; k < channels; ++k) {
            float sum = 0;
            if (inside) {
                const float* x = from + first * channels + k;
                for (int j = 0; j < kTaps; ++j) sum += h[static_cast<size_t>(j)] * x[j * channels];
            } else {
                for (int j = 0; j < kTaps; ++j) sum += h[static_cast<size_t>(j)] * sample(first + j, k);
            }
            out[made + static_cast<size_t>(k)] = sum;
        }
        c.position += c.pitch;
    }
    return made;
}

void ChannelMixer::Mix(float* stream, size_t samples, std::vector<float>* stems, int stemCount) {
    std::lock_guard lock(_mutex);
    // Grows to the largest buffer asked for and stays there, so later buffers need no allocation.
    if (_scratch.size() < samples) _scratch.resize(samples);
    for (Channel& c : _channels) {
        if (!c.chunk || c.paused) continue;
        const auto* from = reinterpret_cast<const float*>(c.chunk->abuf);
        const size_t length = c.chunk->alen / sizeof(float);
        // Stems count from 1: stem 1 is stems[0]. Zero or a number past `stemCount` adds to the
        // stream alone.
        std::vector<float>* stem = c.stem >= 1 && c.stem <= stemCount ? &stems[c.stem - 1] : nullptr;
        if (c.pitch != 1) {
            float* piece = _scratch.data();
            // Resample handles loop and end itself, so one pass fills the buffer. It may have
            // cleared the chunk by now; Ramp needs just the gains.
            const size_t n = Resample(c, piece, samples);
            Ramp(c, piece, n);
            for (size_t i = 0; i < n; ++i) stream[i] += piece[i];
            if (stem)
                for (size_t i = 0; i < n; ++i) (*stem)[i] += piece[i];
            continue;
        }
        for (size_t index = 0; index < samples;) {
            // Up to the end of the chunk or of the buffer, whichever is nearer: with 100 samples
            // left in a loop and a buffer of 256, the pieces are 100 and then 156 from the start.
            const size_t n = std::min(length - c.at, samples - index);
            float* piece = _scratch.data();
            // Copied first because Ramp scales in place, and the chunk may be playing on other
            // channels.
            std::memcpy(piece, from + c.at, n * sizeof(float));
            Ramp(c, piece, n);
            for (size_t i = 0; i < n; ++i) stream[index + i] += piece[i];
            if (stem)
                for (size_t i = 0; i < n; ++i) (*stem)[index + i] += piece[i];
            index += n;
            c.at += n;
            if (c.at < length) continue;
            c.at = 0;
            if (!c.loop) {
                c.chunk = nullptr;
                break;
            }
        }
    }
}

}  // namespace hk
