#pragma once
// Measures for captured sound: loudness after ITU-R BS.1770 (K-weighting, momentary, short-term
// and gated integrated loudness in LUFS, true peak by 4x oversampling), energy in a frequency
// band, and how much a loop's seam stands out from the sound around it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace hk::test {

/// A second-order filter section (direct form I).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /// Butterworth-style low or high pass (Q 0.7071) at `hz`.
    static Biquad Pass(double hz, double rate, bool high) {
        const double w = 2 * std::numbers::pi * hz / rate, alpha = std::sin(w) / (2 * 0.70710678);
        const double c = std::cos(w), a0 = 1 + alpha;
        Biquad q;
        q.b0 = (high ? (1 + c) : (1 - c)) / 2 / a0;
        q.b1 = (high ? -(1 + c) : (1 - c)) / a0;
        q.b2 = q.b0;
        q.a1 = -2 * c / a0;
        q.a2 = (1 - alpha) / a0;
        return q;
    }
};

/// The two K-weighting stages of BS.1770 for any sample rate.
inline std::vector<Biquad> KWeighting(double rate) {
    Biquad shelf, pass;
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * f0 / rate), vh = std::pow(10.0, gain / 20);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2 * (k * k - 1) / a0;
        shelf.a2 = (1 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate), a0 = 1 + k / q + k * k;
        pass.b0 = 1;
        pass.b1 = -2;
        pass.b2 = 1;
        pass.a1 = 2 * (k * k - 1) / a0;
        pass.a2 = (1 - k / q + k * k) / a0;
    }
    return {shelf, pass};
}

/// Interleaved float frames at a rate, with their K-weighted power per 100 ms step.
class Loudness {
public:
    Loudness(const std::vector<float>& samples, int channels, int rate) {
        const size_t frames = samples.size() / static_cast<size_t>(channels);
        const size_t step = static_cast<size_t>(rate) / 10;
        std::vector<std::vector<Biquad>> filters(static_cast<size_t>(channels), KWeighting(rate));
        double sum = 0;
        for (size_t f = 0; f < frames; ++f) {
            for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
                double y = samples[f * static_cast<size_t>(channels) + c];
                for (Biquad& q : filters[c]) y = q(y);
                sum += y * y;
            }
            if ((f + 1) % step == 0) {
                _steps.push_back(sum / static_cast<double>(step));
                sum = 0;
            }
        }
    }

    static double Lufs(double power) { return power > 0 ? -0.691 + 10 * std::log10(power) : -200; }

    /// Loudness over `windowSteps` steps of 100 ms ending at each step from the first full window.
    std::vector<double> Windowed(size_t windowSteps) const {
        std::vector<double> out;
        for (size_t end = windowSteps; end <= _steps.size(); ++end) {
            double p = 0;
            for (size_t i = end - windowSteps; i < end; ++i) p += _steps[i];
            out.push_back(Lufs(p / static_cast<double>(windowSteps)));
        }
        return out;
    }
    std::vector<double> Momentary() const { return Windowed(4); }
    std::vector<double> ShortTerm() const { return Windowed(30); }

    /// Gated integrated loudness of the steps in [from, to) seconds.
    double Integrated(double from = 0, double to = 1e9) const {
        std::vector<double> blocks;  // mean power of 400 ms blocks every 100 ms
        const size_t first = static_cast<size_t>(std::max(0.0, from * 10));
        const size_t last = std::min(_steps.size(), static_cast<size_t>(std::max(0.0, to * 10)));
        for (size_t end = first + 4; end <= last; ++end) {
            double p = 0;
            for (size_t i = end - 4; i < end; ++i) p += _steps[i];
            blocks.push_back(p / 4);
        }
        auto gatedMean = [&](double gate) {
            double sum = 0;
            size_t n = 0;
            for (double b : blocks)
                if (Lufs(b) > gate) {
                    sum += b;
                    ++n;
                }
            return n ? sum / static_cast<double>(n) : 0.0;
        };
        const double ungated = gatedMean(-70);
        return Lufs(gatedMean(Lufs(ungated) - 10));
    }

    double seconds() const { return static_cast<double>(_steps.size()) / 10; }

private:
    std::vector<double> _steps;
};

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -200;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1))];
}

inline double MaxOf(const std::vector<double>& v) { return v.empty() ? -200 : *std::max_element(v.begin(), v.end()); }

/// The share of a mono signal's energy that passes a band from `low` to `high` Hz (two
/// second-order sections at each edge).
inline double BandShare(const std::vector<float>& mono, int rate, double low, double high) {
    std::vector<Biquad> band = {Biquad::Pass(low, rate, true), Biquad::Pass(low, rate, true),
                                Biquad::Pass(high, rate, false), Biquad::Pass(high, rate, false)};
    double all = 0, in = 0;
    for (float x : mono) {
        double y = x;
        for (Biquad& q : band) y = q(y);
        all += static_cast<double>(x) * x;
        in += y * y;
    }
    return all > 0 ? in / all : 0;
}

/// How far, in dB, the energy above `hz` (where a resampler's edges or a cut leave their burst)
/// in a 128-frame window on the seam of a looping signal stands over the loudest 1 % of all such
/// windows in the loop. A clean join reads 0 or below; a tick reads well over.
inline double SeamRise(const std::vector<float>& samples, int channels, int rate, double hz = 11000) {
    const size_t ch = static_cast<size_t>(channels), frames = samples.size() / ch;
    constexpr size_t kWindow = 128;
    if (frames < 4 * kWindow) return 0;
    // Filtered round the loop twice, keeping the second pass, so the seam is filtered like any
    // other place; then measured with the windows shifted to centre one on the seam.
    std::vector<double> energy(frames / kWindow, 0.0);
    for (size_t c = 0; c < ch; ++c) {
        std::vector<Biquad> hp(4, Biquad::Pass(hz, rate, true));
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < frames; ++k) {
                const size_t f = (k + frames - kWindow / 2) % frames;
                double y = samples[f * ch + c];
                for (Biquad& q : hp) y = q(y);
                if (pass == 1 && k / kWindow < energy.size()) energy[k / kWindow] += y * y;
            }
    }
    const double seam = energy[0];
    std::vector<double> others(energy.begin() + 1, energy.end());
    const double loud = std::max(Percentile(others, 0.99), 1e-30);
    return 10 * std::log10(std::max(seam, 1e-30) / loud);
}

/// The true peak of interleaved frames, linear: the largest magnitude of the signal between its
/// samples too, found by 4x oversampling through a windowed-sinc interpolator (12 taps a phase),
/// as a meter after BS.1770 does. `blocksOver` counts 100 ms blocks whose true peak passes `over`.
struct TruePeak {
    double peak = 0;
    size_t blocksOver = 0;
};
inline TruePeak MeasureTruePeak(const std::vector<float>& samples, int channels, int rate, double over = 0.891) {
    constexpr int kPhases = 4, kTaps = 12;
    double taps[kPhases][kTaps];
    double reach = 0;  // the most an interpolated point can be, as a multiple of its taps' largest sample
    for (int p = 0; p < kPhases; ++p) {
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            // Distance of tap k from the point between samples that phase p falls on.
            const double x = (k - kTaps / 2 + 1) - static_cast<double>(p) / kPhases;
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * x / (kTaps / 2 + 0.5));  // Hann
            taps[p][k] = sinc * w;
            sum += std::abs(taps[p][k]);
        }
        reach = std::max(reach, sum);
    }
    const size_t ch = static_cast<size_t>(channels), frames = samples.size() / ch, block = static_cast<size_t>(rate) / 10;
    TruePeak out;
    for (size_t first = 0; first < frames; first += block) {
        const size_t last = std::min(frames, first + block);
        // The block's samples and the taps' reach past its edges: a block whose points cannot
        // pass what matters is not oversampled.
        double sampleMax = 0, around = 0;
        for (size_t i = first; i < last; ++i)
            for (size_t c = 0; c < ch; ++c) sampleMax = std::max(sampleMax, static_cast<double>(std::abs(samples[i * ch + c])));
        for (size_t i = first >= kTaps ? first - kTaps : 0; i < std::min(frames, last + kTaps); ++i)
            for (size_t c = 0; c < ch; ++c) around = std::max(around, static_cast<double>(std::abs(samples[i * ch + c])));
        double blockPeak = sampleMax;
        if (around * reach > std::min(over, std::max(out.peak, sampleMax)))
            for (size_t f = first; f < last; ++f) {
                // Only where the taps lie within the signal: an edge would read as a step.
                if (f + 1 < kTaps / 2 || f + kTaps / 2 >= frames) continue;
                for (size_t c = 0; c < ch; ++c)
                    for (int p = 1; p < kPhases; ++p) {
                        double y = 0;
                        for (int k = 0; k < kTaps; ++k)
                            y += taps[p][k] * samples[static_cast<size_t>(static_cast<long>(f) + k - kTaps / 2 + 1) * ch + c];
                        blockPeak = std::max(blockPeak, std::abs(y));
                    }
            }
        out.peak = std::max(out.peak, blockPeak);
        if (blockPeak > over) ++out.blocksOver;
    }
    return out;
}

inline double Db(double linear) { return 20 * std::log10(std::max(linear, 1e-12)); }

}  // namespace hk::test
