/*
 * Checks the curve between a volume slider's position and the linear gain, in both directions. The
 * full travel is worth 30 dB, with exact silence at 0 and values outside the range clamped.
 */
#include "game/audio/volume_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hk {
namespace {

// A gain of 0 would give minus infinity, so the silent cases compare the gain itself.
double Db(float gain) { return 20 * std::log10(static_cast<double>(gain)); }

TEST(VolumeCurve, EachTenthOfTheSliderIsThreeDecibels) {
    struct Case {
        float position;
        double db;
    };
    for (const Case c : {Case{1, 0}, {0.9f, -3}, {0.7f, -9}, {0.5f, -15}, {0.2f, -24}, {0.1f, -27}})
        EXPECT_NEAR(Db(VolumeCurve::Gain(c.position)), c.db, 1e-3) << "at " << c.position;
    EXPECT_EQ(VolumeCurve::Gain(0), 0.0f) << "0 is silence";
    EXPECT_EQ(VolumeCurve::Gain(-0.2f), 0.0f);
    EXPECT_EQ(VolumeCurve::Gain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(VolumeCurve::Gain(1.5f), 1.0f);
}

TEST(VolumeCurve, KeyboardStepsFromTheTopFallEvenlyToSilence) {
    // What the menu does: 0.1 off the slider's value for each press, in floats.
    float position = 1;
    double before = Db(VolumeCurve::Gain(position));
    for (int press = 1; press <= 9; ++press) {
        position = position - 0.1f;
        const double now = Db(VolumeCurve::Gain(position));
        EXPECT_NEAR(before - now, 3.0, 1e-3) << "press " << press;
        before = now;
    }
    EXPECT_NEAR(before, -27, 1e-3) << "the last step above silence is still heard";
    // Ten float subtractions of 0.1 need not end on exactly 0, so a tiny remainder must count as
    // silence too.
    position = position - 0.1f;
    EXPECT_EQ(VolumeCurve::Gain(position), 0.0f) << "the tenth press is silence, whatever the float's crumbs";
}

TEST(VolumeCurve, StoredGainsKeepTheirLoudness) {
    // Settings written before the curve hold linear gains; each finds its place on the slider
    // and sounds as it did.
    struct Case {
        float stored, position;
    };
    // A gain of 0.5 is -6.02 dB, so its position is 1 - 6.02 / 30 = 0.7993.
    for (const Case c : {Case{1, 1}, {0.5f, 0.7993f}, {0.25f, 0.5993f}, {0.1f, 0.3333f}, {0, 0}, {0.01f, 0}, {2, 1}}) {
        EXPECT_NEAR(VolumeCurve::Position(c.stored), c.position, 1e-3) << "stored " << c.stored;
        // Just above 0 the curve gives -30 dB, a gain of 0.0316. The stored 0.01 is -40 dB, lands
        // on 0 and cannot come back.
        if (c.stored > 0.03f && c.stored <= 1) {
            EXPECT_NEAR(VolumeCurve::Gain(VolumeCurve::Position(c.stored)), c.stored, 1e-4);
        }
    }
}

}  // namespace
}  // namespace hk
