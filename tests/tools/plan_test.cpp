// Plans are read whole before anything plays: a bad line is named with its file and line.

#include "tools/plans/plan.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

TEST(Plan, ReadsEveryMoveWithItsLine) {
    std::string error;
    const std::optional<Plan> plan = Plan::Parse(
        "# crossing: stage 0 form 0\ndown D   # walk\n\nuntil x 3.5 y 1 max 4\nperhaps behind\nwait 0.25\nup D\nmark there\n"
        "align 6\nuntil blocked grounded stage 2 complete control ended\n",
        "a.plan", error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->header, "# crossing: stage 0 form 0");
    // Ten lines of text, less the header and the blank line, leave eight moves. The check is fatal
    // because those below index up to moves[7].
    ASSERT_EQ(plan->moves.size(), 8u);
    EXPECT_EQ(plan->moves[0].verb, PlanMove::Verb::Down);
    EXPECT_EQ(plan->moves[0].key, KeyCode::D);
    EXPECT_EQ(plan->moves[1].line, 4);
    EXPECT_EQ(*plan->moves[1].until.x, 3.5f);
    EXPECT_EQ(*plan->moves[1].until.y, 1.0f);
    EXPECT_EQ(plan->moves[1].until.limit, 4);
    EXPECT_EQ(plan->moves[2].verb, PlanMove::Verb::Perhaps);
    EXPECT_TRUE(plan->moves[2].until.behind);
    EXPECT_EQ(plan->moves[2].until.limit, 10) << "a wait gives up after 10 s unless told";
    // 0.25, like 3.5 above, is exact in binary, so plain equality holds.
    EXPECT_EQ(plan->moves[3].seconds, 0.25);
    // The label keeps the space that follows the verb.
    EXPECT_EQ(plan->moves[5].label, " there");
    EXPECT_EQ(plan->moves[6].period, 6);
    // Conditions named on one line gather in a single move; `stage` alone among these takes a
    // number.
    const PlanCondition& all = plan->moves[7].until;
    EXPECT_TRUE(all.blocked && all.grounded && all.complete && all.control && all.ended);
    EXPECT_EQ(*all.stage, 2);
}

TEST(Plan, NamesTheFileAndLineOfABadMove) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"# h\ndown\n", "b.plan:2: down wants a key"},
        {"# h\nup Hyperspace\n", "b.plan:2: no key Hyperspace"},
        {"# h\nwait -1\n", "b.plan:2: wait wants seconds"},
        {"# h\nwait 1\nuntil x\n", "b.plan:3: x wants a number"},
        {"# h\nperhaps sideways\n", "b.plan:2: unknown condition sideways"},
        {"# h\nalign 0\n", "b.plan:2: align wants a whole number above 0"},
        {"# h\njump\n", "b.plan:2: unknown move jump"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Plan::Parse(c.text, "b.plan", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace hk
