// The plan runner on the real game: each moment's keys come when the line waits for them, moved
// by the frames asked (a player's timing), later or, by looking ahead, earlier.

#include "game/flow/stage_manager.h"
#include "support/booted_game.h"
#include "tools/plans/crossing_start.h"
#include "tools/plans/plan_runner.h"
#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/route_game.h"

#include <filesystem>

namespace hk {
namespace {

class PlanRunnerTest : public test::BootedGame {
protected:
    void SetUp() override {
        StageManager::s_resetStage = 0;
        BootedGame::SetUp();
        std::string error;
        const std::optional<LevelMap> level = LevelMap::Read(std::filesystem::path(HK_ASSET_ROOT) / "maps/level.tmj", error);
        ASSERT_TRUE(level) << error;
        ASSERT_TRUE(StartCrossing(session, *level, 0, 0, error)) << error;
        CloseSoundOutput();  // the game is forked for each play
    }

    /// The frames of the plan's key events when moment `index` is moved by `shift`.
    std::vector<int64_t> Frames(const std::string& text, int index, int shift) {
        std::string error;
        const std::optional<Plan> plan = Plan::Parse(text, "t.plan", error);
        EXPECT_TRUE(plan) << error;
        std::vector<int64_t> out;
        // Each play from the same start, in a copy of the game.
        const std::optional<std::string> frames = ForkPool::RunAside([&] {
            PlanRunner runner(session);
            runner.shift = [&](int m) { return m == index ? shift : 0; };
            runner.lookAhead = [](const std::function<int()>& ahead) -> std::optional<int> {
                const std::optional<std::string> n = ForkPool::RunAside([&] { return std::to_string(ahead()); });
                return n ? std::optional<int>(std::stoi(*n)) : std::nullopt;
            };
            std::string why;
            if (!runner.Run(*plan, why)) return std::string();
            std::string list;
            for (const ReplayEntry& e : runner.recorded().entries()) list += std::to_string(e.frame) + " ";
            return list;
        });
        EXPECT_TRUE(frames);
        std::istringstream in(frames.value_or(""));
        for (int64_t f; in >> f;) out.push_back(f);
        return out;
    }
};

TEST_F(PlanRunnerTest, AMomentComesAsManyFramesLaterOrEarlierAsAsked) {
    const std::string timed = "# t\ndown D\nwait 0.5\ndown RightArrow\nwait 0.2\nup RightArrow\n";
    EXPECT_EQ(Frames(timed, -1, 0), (std::vector<int64_t>{1, 31, 43}));
    EXPECT_EQ(Frames(timed, 1, 3), (std::vector<int64_t>{1, 34, 46})) << "the release waits for the press";
    EXPECT_EQ(Frames(timed, 2, -2), (std::vector<int64_t>{1, 31, 41}));
    EXPECT_EQ(Frames(timed, 0, -5), (std::vector<int64_t>{1, 31, 43})) << "nothing comes before the start";
    // After a wait for a place, an early moment needs the wait played ahead of time.
    const std::string placed = "# t\ndown D\nuntil x -4.5 max 3\ndown RightArrow\n";
    const std::vector<int64_t> onTime = Frames(placed, -1, 0);
    ASSERT_EQ(onTime.size(), 2u);
    EXPECT_GT(onTime[1], 10);
    EXPECT_EQ(Frames(placed, 1, -4)[1], onTime[1] - 4);
    EXPECT_EQ(Frames(placed, 1, 2)[1], onTime[1] + 2);
}

}  // namespace
}  // namespace hk
