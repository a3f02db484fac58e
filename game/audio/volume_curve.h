#pragma once
// The volume sliders' scale. A slider's position is in tenths, and each tenth is an even step
// in loudness (3 dB), where a linear gain would spend the top half of the slider on 6 dB and
// fall from -20 dB to silence on its last step. The lowest step (27 dB down) is still heard;
// only 0 is silent. The settings keep the gain itself, as they always have, so a stored volume
// sounds as loud as before and only finds another place on the slider.

namespace hk {

struct VolumeCurve {
    static constexpr float DB_PER_TENTH = 3;
    /// The gain, 0..1, at a slider position 0..1 (0 and anything within a hair of it is silent).
    static float Gain(float position);
    /// The slider position of a gain: the inverse of Gain, 0 for silence or anything under the
    /// lowest step's reach.
    static float Position(float gain);
};

}  // namespace hk
