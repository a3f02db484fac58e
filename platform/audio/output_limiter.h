#pragma once
// The last stage of the sound output: a look-ahead true-peak limiter over interleaved float
// frames. It delays the sound by its look-ahead and turns the gain down, smoothly and in time,
// so that neither a sample nor the wave between samples (what a converter rebuilds, found by 4x
// oversampling) passes the ceiling; the gain comes back over the release time. All channels
// share one gain, so the stereo image does not wander while it works.

#include <cstddef>
#include <vector>

namespace hk {

class OutputLimiter {
public:
    /// `ceiling` is linear (0.89 is -1 dBFS); the default leaves a fifth of a dB for the meters'
    /// own interpolation, so a true-peak meter reads -1 dBTP at most.
    OutputLimiter(int frequency, int channels, float ceiling = 0.868f, float lookAheadSeconds = 0.005f,
                  float releaseSeconds = 0.15f);

    /// Limits `frames` frames in place.
    void Process(float* samples, size_t frames);
    /// The gain applied to the frame last written out (1 while nothing is limited).
    float gain() const { return _lastGain; }
    /// Frames of delay.
    size_t latency() const { return _length + 2 * kHalfTaps; }

    /// Taps each side of the point the oversampling interpolates.
    static constexpr size_t kHalfTaps = 6;

private:
    /// The largest magnitude between the frame kHalfTaps back in `_recent` and the next one.
    float InterSamplePeak() const;

    int _channels;
    float _ceiling;
    size_t _length;     // look-ahead in frames
    float _release;     // per-frame step of the gain's recovery
    std::vector<float> _delay;       // _length frames of sound, interleaved
    std::vector<float> _recent;      // the last 2 * kHalfTaps frames in, a ring, interleaved
    size_t _recentPos = 0;
    float _taps[3][2 * kHalfTaps];   // the three points between two samples
    // The lowest gain the frames still in the delay need: a queue of (frame, gain) whose gains
    // rise towards the back, so its front is the window's minimum.
    struct Need {
        size_t frame;
        float gain;
    };
    std::vector<Need> _queue;
    size_t _queueHead = 0, _queueSize = 0;
    std::vector<float> _smooth;      // the held gain over the last _length frames, for the average
    double _smoothSum = 0;
    size_t _pos = 0;
    size_t _frame = 0;
    float _held = 1;
    float _lastGain = 1;
};

}  // namespace hk
