#include "platform/window/frame_pacer.h"

#include <algorithm>

namespace hk {

namespace {
// Real vsync cannot present faster than the display; a little slack covers timer noise.
constexpr double kVsyncSlack = 0.75;
constexpr double kSmoothing = 0.1;
}  // namespace

FramePacer::FramePacer(double targetHz, bool vsyncClaimed)
    : _period(1.0 / 60.0), _vsyncClaimed(vsyncClaimed), _pacing(!vsyncClaimed) {
    SetTargetRate(targetHz);
}

void FramePacer::SetTargetRate(double hz) { _period = 1.0 / (hz > 0 ? hz : 60.0); }

void FramePacer::Reset() {
    _pacing = !_vsyncClaimed;
    _probed = 0;
    _probeSum = 0;
    _last = -1;
    _deadline = -1;
}

double FramePacer::FramePresented(double now) {
    if (_last >= 0) {
        const double interval = std::max(now - _last, 0.0);
        _meanInterval = _meanInterval > 0 ? _meanInterval + kSmoothing * (interval - _meanInterval) : interval;
        if (!_pacing && _probed < kProbeFrames) {
            _probeSum += interval;
            if (++_probed == kProbeFrames) _pacing = _probeSum / kProbeFrames < kVsyncSlack * _period;
        }
    }
    _last = now;
    if (!_pacing) return 0;
    // A steady deadline, so short sleeps and late wake-ups even out; after a stall (or the
    // first frame) start again from now instead of rushing to catch up.
    if (_deadline < 0 || now - _deadline > _period) {
        _deadline = now;
        return 0;
    }
    _deadline += _period;
    return std::max(_deadline - now, 0.0);
}

}  // namespace hk
