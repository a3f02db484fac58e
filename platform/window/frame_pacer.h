#pragma once
// Decides how long a windowed run sleeps after presenting a frame. A renderer's vsync flag
// is not trusted: SDL's software renderer reports vsync and never waits. The first frames
// are measured unpaced; if they come much faster than the display's rate, vsync is not in
// effect and every later frame sleeps to a steady deadline at the target rate.

#include <cstdint>

namespace hk {

class FramePacer {
public:
    /// Frames measured before deciding whether vsync is real.
    static constexpr int kProbeFrames = 24;

    /// `vsyncClaimed`: the renderer says it waits for vsync (then it is measured first).
    explicit FramePacer(double targetHz = 60, bool vsyncClaimed = false);

    /// A refresh rate of 0 or less keeps 60 Hz.
    void SetTargetRate(double hz);
    double targetRate() const { return 1.0 / _period; }
    /// The display or the presentation changed: measure vsync again.
    void Reset();

    /// Call right after each present with a monotonic time in seconds; returns how long to
    /// sleep before starting the next frame (0 while vsync paces the frames).
    double FramePresented(double now);

    /// Sleeping paces the frames (no vsync, or vsync measured not to be in effect).
    bool pacing() const { return _pacing; }
    /// Still measuring whether vsync is real.
    bool probing() const { return _probed < kProbeFrames && !_pacing; }
    /// Frames per second over the recent frames, 0 until two frames were presented.
    double measuredRate() const { return _meanInterval > 0 ? 1.0 / _meanInterval : 0; }

private:
    double _period;
    bool _vsyncClaimed;
    bool _pacing;
    int _probed = 0;
    double _probeSum = 0;
    double _last = -1;          // time of the previous present
    double _deadline = -1;      // when the next frame may start, while pacing
    double _meanInterval = 0;   // smoothed time between presents
};

}  // namespace hk
