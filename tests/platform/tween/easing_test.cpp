/*
 * Samples every easing curve at and near both ends, then a few curves at points where their shape
 * matters, and checks that a curve's name can be turned back into the same curve.
 */
#include "platform/tween/easing.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneButPunchReturns) {
    // Ease::Punch has to stay the last enumerator: the loop counts up to it, so a curve placed
    // after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(Ease::Punch); ++i) {
        const auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(e, 1), e == Ease::Punch ? 0.0f : 1.0f, 1e-6);
        // continuity near the ends
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0, 0.02);
        EXPECT_NEAR(Evaluate(e, 1 - 1e-4f), e == Ease::Punch ? 0.0f : 1.0f, 0.02);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseFromName("inoutsine"));
}

TEST(Easing, ShapesThatCallersRelyOn) {
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0) << "in-back pulls back first";
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1) << "out-back overshoots";
    float peak = 0;
    for (int i = 0; i < 1000; ++i) peak = std::max(peak, Evaluate(Ease::Punch, i / 1000.0f));
    EXPECT_NEAR(peak, 1, 0.01) << "punch reaches the target once";
}

}  // namespace
}  // namespace hk
