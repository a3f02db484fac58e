#include "game/audio/volume_curve.h"

#include <algorithm>
#include <cmath>

namespace hk {

namespace {
// Ten keyboard steps down from the top add up to a little over 0 in floats.
constexpr float kSilent = 0.005f;
constexpr float kRangeDb = VolumeCurve::DB_PER_TENTH * 10;
}  // namespace

float VolumeCurve::Gain(float position) {
    if (!(position > kSilent)) return 0;  // NaN too
    const float p = std::min(position, 1.0f);
    return std::pow(10.0f, (p - 1) * kRangeDb / 20);
}

float VolumeCurve::Position(float gain) {
    if (!(gain > 0)) return 0;
    return std::clamp(1 + 20 * std::log10(std::min(gain, 1.0f)) / kRangeDb, 0.0f, 1.0f);
}

}  // namespace hk
