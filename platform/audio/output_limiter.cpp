#include "platform/audio/output_limiter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

OutputLimiter::OutputLimiter(int frequency, int channels, float ceiling, float lookAheadSeconds, float releaseSeconds)
    : _channels(std::max(channels, 1)),
      _ceiling(ceiling),
      _length(std::max<size_t>(1, static_cast<size_t>(std::lround(lookAheadSeconds * static_cast<float>(frequency))))),
      _release(1.0f - std::exp(-1.0f / std::max(releaseSeconds * static_cast<float>(frequency), 1.0f))),
      _delay(_length * static_cast<size_t>(_channels), 0.0f),
      _recent(2 * kHalfTaps * static_cast<size_t>(_channels), 0.0f),
      _queue(_length + 1),
      _smooth(_length, 1.0f),
      _smoothSum(static_cast<double>(_length)) {
    // Hann-windowed sinc at a quarter, a half and three quarters of the way to the next sample.
    constexpr double half = static_cast<double>(kHalfTaps);
    for (int p = 0; p < 3; ++p)
        for (size_t k = 0; k < 2 * kHalfTaps; ++k) {
            const double x = static_cast<double>(k) - (half - 1) - (p + 1) / 4.0;
            const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            _taps[p][k] = static_cast<float>(sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / (half + 0.5))));
        }
}

float OutputLimiter::InterSamplePeak() const {
    const auto channels = static_cast<size_t>(_channels);
    const size_t frames = 2 * kHalfTaps;
    float peak = 0;
    for (size_t c = 0; c < channels; ++c)
        for (const auto& taps : _taps) {
            float y = 0;
            // Oldest first: the ring's next slot holds the oldest frame.
            for (size_t k = 0; k < frames; ++k) y += taps[k] * _recent[((_recentPos + k) % frames) * channels + c];
            peak = std::max(peak, std::abs(y));
        }
    return peak;
}

void OutputLimiter::Process(float* samples, size_t frames) {
    const auto channels = static_cast<size_t>(_channels);
    const size_t capacity = _queue.size();
    for (size_t f = 0; f < frames; ++f, ++_frame) {
        float* frame = samples + f * channels;
        // The newest frame goes into the ring in place of the oldest, which moves on to be
        // limited: the detector sees kHalfTaps frames past the one it judges.
        float* slot = _recent.data() + _recentPos * channels;
        for (size_t c = 0; c < channels; ++c) std::swap(slot[c], frame[c]);
        _recentPos = (_recentPos + 1) % (2 * kHalfTaps);
        const float* judged = _recent.data() + ((_recentPos + kHalfTaps - 1) % (2 * kHalfTaps)) * channels;
        float peak = InterSamplePeak();
        for (size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(judged[c]));
        const float need = peak > _ceiling ? _ceiling / peak : 1.0f;

        // The window covers this frame and the _length before it: every frame still in the delay.
        while (_queueSize > 0 && _queue[(_queueHead + _queueSize - 1) % capacity].gain >= need) --_queueSize;
        _queue[(_queueHead + _queueSize) % capacity] = {_frame, need};
        ++_queueSize;
        while (_queue[_queueHead].frame + _length < _frame) {
            _queueHead = (_queueHead + 1) % capacity;
            --_queueSize;
        }
        const float lowest = _queue[_queueHead].gain;

        // Down at once, back up slowly; then averaged over the look-ahead, so the gain glides
        // down in time for the loud frame and never steps.
        _held = lowest < _held ? lowest : _held + (lowest - _held) * _release;
        _smoothSum += static_cast<double>(_held) - static_cast<double>(_smooth[_pos]);
        _smooth[_pos] = _held;
        const auto gain = static_cast<float>(_smoothSum / static_cast<double>(_length));

        float* delayed = _delay.data() + _pos * channels;
        for (size_t c = 0; c < channels; ++c) {
            const float out = std::clamp(delayed[c] * gain, -_ceiling, _ceiling);
            delayed[c] = frame[c];
            frame[c] = out;
        }
        _lastGain = gain;
        _pos = (_pos + 1) % _length;
    }
}

}  // namespace hk
