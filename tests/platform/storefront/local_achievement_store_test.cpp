/*
 * Checks LocalAchievementStore against real files in a scratch directory. Constructing a store
 * loads the file, SetAchievement changes memory, and StoreStats writes the result, so the tests
 * prepare bytes on disk, build a store, and then look at the bytes, the log or a second store
 * built on the same path. A file holds a header line and then one "NAME time" line for an unlock.
 * Damaged content is copied to a ".corrupt" name and what parses is kept, while content that
 * cannot be read is left as it is.
 */
#include "platform/storefront/local_achievement_store.h"

#include "platform/log/log.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::UnreadableCase;
using test::ReadBytes;
using test::WriteBytes;

class LocalAchievements : public ::testing::Test, protected test::ScratchDir {
protected:
    LocalAchievements() : ScratchDir("hk_achievements_", "achievements.cfg") {}
    // The flag starts as true, so a store that returned without writing it would make a locked
    // achievement look unlocked and fail the test. The lookup must succeed for a locked name too,
    // because a locked name is reported through the flag and not through the return value.
    static bool Has(LocalAchievementStore& store, std::string_view name) {
        bool achieved = true;
        EXPECT_TRUE(store.GetAchievement(name, achieved));
        return achieved;
    }
};

TEST_F(LocalAchievements, UnlocksSurviveARestartOfTheProgram) {
    EXPECT_EQ(LocalAchievementStore::PathBeside(dir / "settings.cfg"), file) << "beside the settings";
    {
        LocalAchievementStore store(file);
        // A fixed clock makes the unlock time predictable, which lets the whole file be compared
        // byte for byte below.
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
    // This clock is 599 seconds later than the first, so a second unlock that replaced the time
    // would show.
    again.SetClock([] { return int64_t{1766570999}; });
    again.SetAchievement("TIME_SUB_10");
    EXPECT_EQ(again.unlocked().at("TIME_SUB_10"), 1766570400) << "the first unlock time stands";
}

TEST_F(LocalAchievements, ResetAllForgetsEveryAchievement) {
    LocalAchievementStore store(file);
    store.SetAchievement("COMPLETE_STAGE_1");
    store.StoreStats();
    ASSERT_TRUE(store.ResetAllStats(true));
    // The reset is stored as well, because the check below builds a new store that knows just what
    // the file says.
    store.StoreStats();
    EXPECT_TRUE(LocalAchievementStore(file).unlocked().empty());
}

TEST_F(LocalAchievements, NamesThatCannotBeStoredAreRefused) {
    LocalAchievementStore store(file);
    // A space or a newline inside a name would break the "NAME time" line format when the file is
    // read back.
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
        // Opening the stream truncates the repaired file, so the next store meets fresh damage
        // while ".corrupt" is already taken and has to pick ".corrupt.1".
        std::ofstream(file, std::ios::binary) << "\x01\x02";
    }
    LocalAchievementStore second(file);
    EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt.1")) << "an earlier aside copy is never replaced";
}

TEST_F(LocalAchievements, ADamagedFileStaysInPlaceWhenItsSalvageCannotBeWritten) {
    // No header, so the salvaged file is longer than the original: a file size cap between
    // the two lets the copy aside through and stops the salvage.
    const std::string original = "TIME_SUB_10 100\ngarbage\n";
    WriteBytes(file, original);
    // The size limit would stay in force for the rest of the process, so it is set in a child. The
    // lambda's return value comes back as the result: 0 is success and the other numbers tell
    // which step failed.
    const int result = test::RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The original is 16 + 8 = 24 bytes and fits under the cap of 30. The salvage is the
        // 30-byte header plus the 16-byte line, 46 bytes, and does not.
        const rlimit cap{30, 30};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) return 1;
        ScopedLogCapture log;
        LocalAchievementStore store(file);
        if (!Has(store, "TIME_SUB_10")) return 2;
        return log.Count(LogLevel::Warning, "line 2") == 1 ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(file), original) << "the player's unlocks are still where the game looks";
    EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt"), original);
    // The parent has no size limit, so the same load now manages to write its salvage.
    LocalAchievementStore again(file);
    EXPECT_TRUE(Has(again, "TIME_SUB_10"));
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight achievements 1\nTIME_SUB_10 100\n");
}

TEST_F(LocalAchievements, AFileCutOffMidLineDropsItsLastLine) {
    // The shortened time 17665 is still a valid number, so the missing newline at the end is the
    // sole sign that the line is incomplete.
    WriteBytes(file, "# Hinge Knight achievements 1\nTIME_SUB_10 100\nTIME_SUB_5 17665");  // was "1766570400\n"
    ScopedLogCapture log;
    LocalAchievementStore store(file);
    EXPECT_TRUE(Has(store, "TIME_SUB_10"));
    EXPECT_FALSE(Has(store, "TIME_SUB_5")) << "its unlock time is wrong, its name may be too";
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 3: cut off"), 1);
    EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt"));
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight achievements 1\nTIME_SUB_10 100\n");
}

// A file the game cannot read now may be sound: it is reported and left alone, and the run's
// unlocks live in memory only.
class UnreadableAchievements : public LocalAchievements, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableAchievements, AreReportedWithoutWaitingAndNeverWrittenOver) {
    const std::string original = "# Hinge Knight achievements 1\nTIME_SUB_10 100\n";
    WriteBytes(file, original);
    GetParam().make(file);
    fs::permissions(dir, fs::perms::all);  // anyone could replace the file, so only the store holds back
    // The child runs unprivileged because permission bits do not stop root from reading a file.
    // Its result is 0 on success, or 1 to 4 for the step that failed.
    const int result = test::RunInChild(
        [&] {
            ScopedLogCapture log;
            LocalAchievementStore store(file);  // a FIFO used to wait for a writer forever
            if (!store.unlocked().empty() || log.Count(LogLevel::Warning, GetParam().reason) != 1) return 1;
            store.SetAchievement("TIME_SUB_3");
            if (!Has(store, "TIME_SUB_3")) return 2;
            if (store.StoreStats()) return 3;
            // Both stores must fail, but "not saved" is logged once for the two of them, so
            // repeated saving does not flood the log.
            return store.StoreStats() || log.Count(LogLevel::Warning, "not saved") != 1 ? 4 : 0;
        },
        test::RunAs::Unprivileged);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Names(dir), std::set<std::string>{"achievements.cfg"}) << "no copy aside, no temporary file";
    // A case may have put something other than a regular file here, and reading a FIFO would
    // block. The permissions are restored first so that the bytes can be read.
    if (fs::is_regular_file(file)) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(file), original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LocalAchievements, UnreadableAchievements,
    ::testing::ValuesIn(test::kUnreadableCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalAchievements, ADirectoryInPlaceOfTheFileIsMovedAsideAndTheUnlocksGoBesideIt) {
    fs::create_directories(file);
    ScopedLogCapture log;
    LocalAchievementStore store(file);
    EXPECT_EQ(log.Count(LogLevel::Warning, "directory"), 1);
    store.SetAchievement("TIME_SUB_3");
    ASSERT_TRUE(store.StoreStats());
    EXPECT_TRUE(fs::is_directory(fs::path(file) += ".corrupt"));
    EXPECT_EQ(LocalAchievementStore(file).unlocked().count("TIME_SUB_3"), 1u);
}

TEST_F(LocalAchievements, TempFilesOfWritersThatAreGoneAreRemoved) {
    // A child that exits at once supplies a process id that belonged to a real process and is now
    // free. With id 4321 the stale file is "achievements.cfg.tmp.4321.0".
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and stream buffers that the child inherited from the test
    // program.
    if (child == 0) ::_exit(0);
    // Until it is waited for, the ended child remains as a zombie and its id still counts as in
    // use.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path stale = dir / ("achievements.cfg.tmp." + std::to_string(child) + ".0");
    WriteBytes(stale, "TIME_SUB_3 1");
    LocalAchievementStore store(file);
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(LocalAchievements, AFailedWriteIsReportedAndKeptForTheNextStore) {
    const fs::path blocked = dir / "blocked" / "achievements.cfg";
    { std::ofstream(dir / "blocked") << "a file where the folder should be"; }
    LocalAchievementStore store(blocked);
    store.SetAchievement("TIME_SUB_3");
    // Capturing starts after the store is built, so the count covers the failed write and not the
    // load.
    ScopedLogCapture log;
    EXPECT_FALSE(store.StoreStats());
    EXPECT_EQ(log.Count(LogLevel::Warning, "achievements"), 1);
    EXPECT_TRUE(Has(store, "TIME_SUB_3"));
    // Once the way is clear, the next store writes it.
    fs::remove(dir / "blocked");
    EXPECT_TRUE(store.StoreStats());
    EXPECT_EQ(LocalAchievementStore(blocked).unlocked().count("TIME_SUB_3"), 1u);
}

TEST_F(LocalAchievements, AFileThatAppearedSinceTheStartKeepsItsUnlocks) {
    const fs::path later = dir / "later" / "achievements.cfg";
    LocalAchievementStore store(later);  // no folder yet
    store.SetAchievement("TIME_SUB_3");
    fs::create_directories(later.parent_path());
    WriteBytes(later, "# Hinge Knight achievements 1\nTIME_SUB_10 100\nTIME_SUB_3 200\n");
    // Storing merges with what is on disk now, not with what was there at the start. TIME_SUB_10
    // is in the file alone and is kept, and TIME_SUB_3 is in both, where the file's time of 200
    // wins over the one from this run.
    ASSERT_TRUE(store.StoreStats());
    const LocalAchievementStore back(later);
    EXPECT_EQ(back.unlocked().count("TIME_SUB_10"), 1u) << "another program's unlock stays";
    ASSERT_EQ(back.unlocked().count("TIME_SUB_3"), 1u);
    EXPECT_EQ(back.unlocked().at("TIME_SUB_3"), 200) << "the first unlock's time stands";
}

TEST(LocalAchievementsInMemory, AnEmptyPathNeverTouchesTheDisk) {
    // The braces matter: with parentheses this line would declare a function instead of a store.
    LocalAchievementStore store{fs::path()};
    store.SetAchievement("TIME_SUB_3");
    EXPECT_TRUE(store.StoreStats());
    bool achieved = false;
    store.GetAchievement("TIME_SUB_3", achieved);
    EXPECT_TRUE(achieved);
}

}  // namespace
}  // namespace hk
