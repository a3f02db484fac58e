/*
 * Drives the frame pacer with a made-up clock, so timing is checked without real waiting. Each
 * call passes the time a frame was presented and gets back the seconds to sleep, which the tests
 * add to the clock themselves. With vsync on, the pacer first measures frames and sleeps only if
 * they come too fast; without vsync it sleeps from the start.
 */
#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

constexpr double kSixtieth = 1.0 / 60.0;

// Frames that take `work` seconds each, sleeping what the pacer asks; returns the time taken.
double Play(FramePacer& pacer, int frames, double work, double& now) {
    const double start = now;
    for (int i = 0; i < frames; ++i) {
        now += work;
        now += pacer.FramePresented(now);
    }
    return now - start;
}

TEST(FramePacer, VsyncThatDoesNotWaitIsFoundOutAndTheFramesSleepToTheTargetRate) {
    FramePacer pacer(60, true);
    double now = 1;
    Play(pacer, FramePacer::kProbeFrames - 1, 0.002, now);
    EXPECT_TRUE(pacer.probing());
    EXPECT_FALSE(pacer.pacing()) << "no sleeping while measuring";
    // Two more frames carry the count past kProbeFrames, which ends the measuring. From then on
    // 120 frames should fill two seconds, although their work takes only 0.24.
    Play(pacer, 2, 0.002, now);
    EXPECT_TRUE(pacer.pacing()) << "500 frames a second cannot be vsync at 60 Hz";
    const double took = Play(pacer, 120, 0.002, now);
    EXPECT_NEAR(took, 2.0, 0.02);
    EXPECT_NEAR(pacer.measuredRate(), 60, 1);
}

TEST(FramePacer, RealVsyncIsLeftToPaceTheFrames) {
    FramePacer pacer(60, true);
    double now = 1;
    for (int i = 0; i < 100; ++i) {
        now += kSixtieth;  // the present blocked until the display's refresh
        EXPECT_EQ(pacer.FramePresented(now), 0);
    }
    EXPECT_FALSE(pacer.pacing());
    EXPECT_NEAR(pacer.measuredRate(), 60, 0.5);
}

TEST(FramePacer, WithoutVsyncItPacesFromTheFirstFrameAtTheDisplaysRate) {
    FramePacer pacer(144, false);
    EXPECT_TRUE(pacer.pacing());
    double now = 0;
    // The tolerance of 0.01 is about one and a half frames at 144 Hz.
    EXPECT_NEAR(Play(pacer, 144, 0.001, now), 1.0, 0.01);
    FramePacer unknown(0, false);
    EXPECT_NEAR(unknown.targetRate(), 60, 1e-9) << "an unknown refresh rate keeps 60 Hz";
}

TEST(FramePacer, AStallDoesNotMakeTheNextFramesRushToCatchUp) {
    FramePacer pacer(60, false);
    double now = 0;
    Play(pacer, 10, 0.001, now);
    now += 0.5;  // a long frame
    EXPECT_EQ(pacer.FramePresented(now), 0) << "late: start the next frame at once";
    // The rhythm restarts from the late present. If the old schedule were kept, about 30 overdue
    // frames would follow with no sleep.
    const double sleep = pacer.FramePresented(now + 0.001);
    EXPECT_NEAR(sleep, kSixtieth - 0.001, 1e-6) << "then back to the normal rhythm";
}

TEST(FramePacer, ResetMeasuresAgain) {
    FramePacer pacer(60, true);
    double now = 0;
    Play(pacer, FramePacer::kProbeFrames + 1, 0.001, now);
    // Pacing must be on before the reset, or the checks after it would prove nothing.
    ASSERT_TRUE(pacer.pacing());
    pacer.Reset();
    EXPECT_TRUE(pacer.probing());
    EXPECT_FALSE(pacer.pacing());
}

}  // namespace
}  // namespace hk::test
