#include "platform/storefront/local_achievement_store.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LocalAchievements : public ::testing::Test {
protected:
    LocalAchievements() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_achievements_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(dir);
        file = LocalAchievementStore::PathBeside(dir / "settings.cfg");
    }
    ~LocalAchievements() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static bool Has(LocalAchievementStore& store, std::string_view name) {
        bool achieved = true;
        EXPECT_TRUE(store.GetAchievement(name, achieved));
        return achieved;
    }
    fs::path dir, file;
};

TEST_F(LocalAchievements, UnlocksSurviveARestartOfTheProgram) {
    EXPECT_EQ(file, dir / "achievements.cfg") << "beside the settings";
    {
        LocalAchievementStore store(file);
        store.SetClock([] { return int64_t{1766570400}; });
        EXPECT_FALSE(Has(store, "TIME_SUB_10"));
        ASSERT_TRUE(store.SetAchievement("TIME_SUB_10"));
        EXPECT_TRUE(Has(store, "TIME_SUB_10")) << "visible before it is stored";
        EXPECT_FALSE(fs::exists(file)) << "written only when the stats are stored";
        ASSERT_TRUE(store.StoreStats());
    }
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight achievements 1\nTIME_SUB_10 1766570400\n");
    LocalAchievementStore again(file);
    EXPECT_TRUE(Has(again, "TIME_SUB_10"));
    EXPECT_FALSE(Has(again, "TIME_SUB_5"));
    again.SetClock([] { return int64_t{1766570999}; });
    again.SetAchievement("TIME_SUB_10");
    EXPECT_EQ(again.unlocked().at("TIME_SUB_10"), 1766570400) << "the first unlock time stands";
}

TEST_F(LocalAchievements, ResetAllForgetsEveryAchievement) {
    LocalAchievementStore store(file);
    store.SetAchievement("COMPLETE_STAGE_1");
    store.StoreStats();
    ASSERT_TRUE(store.ResetAllStats(true));
    store.StoreStats();
    EXPECT_TRUE(LocalAchievementStore(file).unlocked().empty());
}

TEST_F(LocalAchievements, NamesThatCannotBeStoredAreRefused) {
    LocalAchievementStore store(file);
    for (const char* bad : {"", "TWO WORDS", "NEW\nLINE", "100%"}) EXPECT_FALSE(store.SetAchievement(bad)) << bad;
    EXPECT_TRUE(store.unlocked().empty());
}

TEST_F(LocalAchievements, ADamagedFileIsSetAsideReportedAndWhatParsesIsKept) {
    {
        std::ofstream(file, std::ios::binary) << "# Hinge Knight achievements 1\nTIME_SUB_10 100\n"
                                                 "garbage here\nTIME_SUB_5 -4\nTIME_SUB_4 300\n";
    }
    const std::string original = ReadBytes(file);
    ScopedLogCapture log;
    LocalAchievementStore store(file);
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 3"), 1) << "one warning naming the first bad line";
    EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1) << "and the file";
    EXPECT_TRUE(Has(store, "TIME_SUB_10"));
    EXPECT_TRUE(Has(store, "TIME_SUB_4"));
    EXPECT_FALSE(Has(store, "TIME_SUB_5"));
    EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt"), original) << "the original is kept aside";
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight achievements 1\nTIME_SUB_10 100\nTIME_SUB_4 300\n")
        << "what was read is written back at once";

    {
        std::ofstream(file, std::ios::binary) << "\x01\x02";
    }
    LocalAchievementStore second(file);
    EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt.1")) << "an earlier aside copy is never replaced";
}

TEST_F(LocalAchievements, AFailedWriteIsReportedAndKeptForTheNextStore) {
    const fs::path blocked = dir / "blocked" / "achievements.cfg";
    { std::ofstream(dir / "blocked") << "a file where the folder should be"; }
    LocalAchievementStore store(blocked);
    store.SetAchievement("TIME_SUB_3");
    ScopedLogCapture log;
    EXPECT_FALSE(store.StoreStats());
    EXPECT_EQ(log.Count(LogLevel::Warning, "achievements"), 1);
    EXPECT_TRUE(Has(store, "TIME_SUB_3"));
}

TEST(LocalAchievementsInMemory, AnEmptyPathNeverTouchesTheDisk) {
    LocalAchievementStore store{fs::path()};
    store.SetAchievement("TIME_SUB_3");
    EXPECT_TRUE(store.StoreStats());
    bool achieved = false;
    store.GetAchievement("TIME_SUB_3", achieved);
    EXPECT_TRUE(achieved);
}

}  // namespace
}  // namespace hk
