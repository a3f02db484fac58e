// Saved states as sleeping processes: a node keeps its state however its children play on, and a
// job's child starts from the state as it stood when it was given.

#include "tools/route_finder/fork_pool.h"
#include "tools/route_finder/state_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hk {
namespace {

int g_value = 0;  // the "game": what a node holds

TEST(StateTree, NodesKeepTheirStatesAndTriesPlayOnFromThem) {
    g_value = 0;
    StateTree tree(3, [](const std::string& step) {
        g_value += std::stoi(step);
        return std::to_string(g_value);
    });
    const int root = tree.Root();
    std::vector<std::string> got(4);
    const int five = tree.Branch(root, "5", [&](const std::string& r) { got[0] = r; });
    tree.Try(five, "2", [&](const std::string& r) { got[1] = r; });
    tree.Try(root, "1", [&](const std::string& r) { got[2] = r; });
    const int fifteen = tree.Branch(five, "10", nullptr);
    tree.Try(fifteen, "0", [&](const std::string& r) { got[3] = r; });
    tree.Finish();
    EXPECT_EQ(got, (std::vector<std::string>{"5", "7", "1", "15"}));
    EXPECT_EQ(g_value, 0) << "the searcher's own state is untouched";
    // Many tries, more than the workers at once, all answered.
    int answered = 0, sum = 0;
    for (int i = 0; i < 40; ++i)
        tree.Try(fifteen, std::to_string(i), [&](const std::string& r) {
            ++answered;
            sum += std::stoi(r);
        });
    tree.Finish();
    EXPECT_EQ(answered, 40);
    EXPECT_EQ(sum, 40 * 15 + 39 * 40 / 2);
    tree.Drop(root);
    tree.Drop(five);
    tree.Drop(fifteen);
    EXPECT_EQ(tree.nodeCount(), 0u);
}

TEST(ForkPool, JobsStartFromTheStateWhenGivenAndADeadOneSaysSo) {
    g_value = 1;
    ForkPool pool(2);
    std::vector<std::string> got(3);
    std::vector<bool> ok(3);
    pool.Submit([] { return std::to_string(g_value * 10); }, [&](std::string r, bool k) { got[0] = r, ok[0] = k; });
    g_value = 2;
    pool.Submit([] { return std::to_string(g_value * 10); }, [&](std::string r, bool k) { got[1] = r, ok[1] = k; });
    pool.Submit([]() -> std::string { std::_Exit(3); }, [&](std::string r, bool k) { got[2] = r, ok[2] = k; });
    pool.Finish();
    EXPECT_EQ(got[0], "10");
    EXPECT_EQ(got[1], "20");
    EXPECT_TRUE(ok[0] && ok[1]);
    EXPECT_FALSE(ok[2]) << "a job that died has no result";
    EXPECT_EQ(ForkPool::RunAside([] { return std::string("aside"); }), "aside");
}

}  // namespace
}  // namespace hk
