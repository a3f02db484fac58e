// A line's moments written as a plan's moves, as the plan runner reads them back.

#include "tools/route_finder/route_line.h"
#include "tools/route_finder/route_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace hk {
namespace {

TEST(RouteLine, WaitsAreWrittenSoTheyPlayTheSameFrames) {
    for (int frames = 0; frames <= 1200; ++frames) {
        const double seconds = std::stod(Seconds(frames));
        EXPECT_EQ(std::lround(seconds * 60.0), frames) << Seconds(frames);
    }
    EXPECT_EQ(Seconds(6), "0.1");
    EXPECT_EQ(Seconds(60), "1");
}

TEST(RouteLine, EachMomentWritesItsWaitAndThenItsKeys) {
    PlanLine line;
    const auto moment = [](PlanMoment::Wait wait, uint8_t before, uint8_t after, float x = 0, int frames = 0) {
        PlanMoment m;
        m.wait = wait, m.before = before, m.after = after, m.x = x, m.frames = frames;
        return m;
    };
    line.moments = {moment(PlanMoment::Wait::Start, 0, kWalkRight),
                    moment(PlanMoment::Wait::Place, kWalkRight, kWalkRight | kSwordRight, 3.5f, 30),
                    moment(PlanMoment::Wait::Time, kWalkRight | kSwordRight, kSwordLeft, 0, 9),
                    moment(PlanMoment::Wait::Blocked, kSwordLeft, kWalkRight, 0, 12)};
    const float goal = 26;
    EXPECT_EQ(line.Moves(&goal),
              "down D\n"
              "until x 3.500 max 4\n"
              "down RightArrow\n"
              "wait 0.15\n"
              "up D\nup RightArrow\ndown LeftArrow\n"
              "until blocked max 4\n"
              "up LeftArrow\ndown D\n"
              "until x 26.30 max 10\n");
}

TEST(RouteLine, APlaceIsOneTheKnightReachesOnlyOnItsFrame) {
    const std::vector<float> xs{0, 1, 2, 1.5f, 2.5f, 3};
    float x = 0;
    // From frame 1 to frame 5 (x 2.5): 2 was reached on frame 3 already, 2.5 on frame 5 first.
    ASSERT_TRUE(PlaceFor(xs, 1, 5, x));
    EXPECT_FLOAT_EQ(x, 2.5f);
    // Frame 4 (x 1.5) is no place: the knight was further on frame 3.
    EXPECT_FALSE(PlaceFor(xs, 1, 4, x));
    EXPECT_TRUE(PlaceFor(xs, 4, 4, x)) << "a wait of one frame";
}

}  // namespace
}  // namespace hk
