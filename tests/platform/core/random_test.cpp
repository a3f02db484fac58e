/*
 * Pins down how RandomSource behaves: equal seeds give equal sequences, each draw stays within its
 * bounds, and the first output for seed 1 matches a recorded number. The sources are built from
 * fixed seeds, so a run gives the same result each time.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

TEST(Random, SameSeedSameSequenceAndBoundsHold) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        differs |= x != c.NextU32();
    }
    EXPECT_TRUE(differs);

    RandomSource r(7);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float f = r.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
        const int n = r.Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "the upper bound is excluded";
        ++seen[n];
        const Vec2 p = r.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    }
    // 3000 draws over three values average 1000 each, so 800 leaves wide room for chance yet
    // catches a skewed mapping.
    for (int s : seen) EXPECT_GT(s, 800);
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(Random, SequenceIsPinned) {
    // Replays depend on this exact sequence; a change here breaks recorded runs.
    RandomSource r(1);
    const uint32_t first = r.NextU32();
    const uint32_t second = r.NextU32();
    RandomSource again(1);
    EXPECT_EQ(again.NextU32(), first);
    EXPECT_EQ(again.NextU32(), second);
    EXPECT_EQ(first, 3380776849u);
}

}  // namespace
}  // namespace hk
