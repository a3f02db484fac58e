// The stored splits file when something is wrong with it: damage is copied aside and what
// parsed is kept; a file that cannot be read is left alone and never written over.

#include "game/speedrun/split_book.h"
#include "game/speedrun/splits_file.h"
#include "platform/log/log.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::UnreadableCase;
using test::ReadBytes;
using test::WriteBytes;

// Checks how the stored splits file copes with damaged, unreadable, blocked or unexpectedly
// present files. TwoCategories supplies a book with one category to damage and one to keep, and
// the StoredSplits fixture supplies the scratch folder and file path. Each scenario prepares the
// disk, calls Load on a SplitsFile, and then looks at the book, the log and the files left behind.
// Where saving is tested, Load comes first on the same object, because what it met decides whether
// Save may write.
SplitBook TwoCategories() {
    SplitBook book;
    for (const char* category : {SplitBook::kFullRun, "Practice from stage 2"}) {
        book.StartRun(category, {"Stage 1", "Stage 2"}, "12/24/2026 10:00:00");
        book.Split(0, {10, 10.5});
        book.Split(1, {25, 25.5});
        book.Finish("12/24/2026 10:01:00");
    }
    return book;
}

class StoredSplits : public ::testing::Test, protected test::ScratchDir {
protected:
    StoredSplits() : ScratchDir("hk_splits_", "splits.json") {}
};

TEST_F(StoredSplits, ADamagedFileIsCopiedAsideAndTheCategoriesThatParseAreKept) {
    nlohmann::ordered_json damaged = TwoCategories().ToJson();
    // Damages the first category alone; the second stays valid and must survive.
    damaged["categories"][0]["segments"][1]["bestSegment"]["game"] = "15";
    const std::string original = damaged.dump();
    WriteBytes(file, original);
    ScopedLogCapture log;
    SplitBook book;
    // A warning is expected from this call, so the log capture has to exist before it.
    SplitsFile(file).Load(book);
    EXPECT_EQ(log.Count(LogLevel::Warning, "$.categories[0].segments[1].bestSegment"), 1) << "names the place";
    EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1) << "and the file";
    EXPECT_EQ(book.FindCategory(SplitBook::kFullRun), nullptr);
    ASSERT_NE(book.FindCategory("Practice from stage 2"), nullptr) << "the sound category is not lost with it";
    // Appending to a temporary copy of the path leaves the fixture's file member unchanged.
    EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt"), original) << "the original is kept aside";
    SplitBook back;
    std::string error;
    EXPECT_TRUE(back.Load(file, error)) << "what parsed replaces it at once: " << error;
    EXPECT_EQ(back.ToJson(), book.ToJson());

    // Text cut off in the middle of a string does not parse at all, so no category can be kept.
    // The book still holds the practice category from the first load and must come out empty.
    WriteBytes(file, "{\"format\": \"hingeknight-spl");
    SplitsFile(file).Load(book);
    EXPECT_TRUE(book.categories().empty());
    EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt.1"), "{\"format\": \"hingeknight-spl") << "an earlier copy stays";
}

// Adds a parameter to the fixture, so each way of making the file unreadable runs as its own test.
class UnreadableSplits : public StoredSplits, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableSplits, AreReportedWithoutWaitingAndNeverWrittenOver) {
    const std::string original = TwoCategories().ToJson().dump();
    WriteBytes(file, original);
    GetParam().make(file);
    fs::permissions(dir, fs::perms::all);  // anyone could replace the file, so only the game holds back
    // The body runs in a child without privileges, since root can read a file whatever its
    // permission bits say. The child reports through its exit code: 1 to 4 name the step that
    // failed and 0 is success.
    const int result = test::RunInChild(
        [&] {
            std::string error;
            SplitBook exported;  // what the splits export reads: it used to wait on a FIFO forever
            if (exported.Load(file, error) || error.find(GetParam().reason) == std::string::npos) return 1;
            ScopedLogCapture log;
            SplitsFile stored(file);
            SplitBook book;
            stored.Load(book);
            if (!book.categories().empty() || log.Count(LogLevel::Warning, GetParam().reason) != 1) return 2;
            // Puts a finished run in the book, so that there is something to lose when Save
            // refuses.
            book.StartRun(SplitBook::kFullRun, {"Stage 1"}, "12/24/2026 10:00:00");
            book.Split(0, {9, 9.5});
            book.Finish("12/24/2026 10:00:10");
            // Both calls must refuse, yet the next line expects a single warning: repeated
            // refusals are not logged again.
            if (stored.Save(book) || stored.Save(book)) return 3;
            return log.Count(LogLevel::Warning, "not saved") == 1 ? 0 : 4;
        },
        test::RunAs::Unprivileged);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Names(dir), std::set<std::string>{"splits.json"}) << "no copy aside, no temporary file";
    // Some cases leave something other than a regular file, whose content cannot be compared. For
    // the rest, the owner's read permission is restored first so the parent can read the bytes.
    if (fs::is_regular_file(file)) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(file), original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StoredSplits, UnreadableSplits,
    ::testing::ValuesIn(test::kUnreadableCases),
    [](const auto& info) { return std::string(info.param.name); });

// A plain file where the speedrun folder should be: the splits are written once it is gone.
// A file that appeared there meanwhile, never read, is not this session's to replace.
TEST_F(StoredSplits, SplitsMadeWhileTheirFolderWasBlockedAreWrittenOnceItIsClear) {
    const fs::path blocker = dir / "speedrun";
    WriteBytes(blocker, "not a folder");
    {
        // Captures the expected warnings; its block ends before the second capture is opened
        // below.
        const ScopedLogCapture quiet;
        SplitsFile stored(blocker / "splits.json");
        SplitBook book;
        stored.Load(book);
        EXPECT_FALSE(stored.Save(TwoCategories()));
        fs::remove(blocker);
        // The same object that failed a moment ago succeeds now, so a blocked folder is not
        // remembered as a lasting refusal, and the folder is created on the way.
        ASSERT_TRUE(stored.Save(TwoCategories()));
    }
    SplitBook back;
    std::string error;
    ASSERT_TRUE(back.Load(blocker / "splits.json", error)) << error;
    EXPECT_EQ(back.ToJson(), TwoCategories().ToJson());

    const fs::path later = dir / "later" / "splits.json";
    ScopedLogCapture log;
    SplitsFile stored(later);
    SplitBook book;
    // Load finds no file here. The file created next is therefore unknown to this object, and Save
    // must leave its bytes as they are.
    stored.Load(book);
    fs::create_directories(later.parent_path());
    WriteBytes(later, "{\"format\": \"hingeknight-splits 1\", \"categories\": []}\n");
    EXPECT_FALSE(stored.Save(TwoCategories()));
    EXPECT_EQ(log.Count(LogLevel::Warning, "appeared"), 1);
    EXPECT_EQ(ReadBytes(later), "{\"format\": \"hingeknight-splits 1\", \"categories\": []}\n");
}

TEST_F(StoredSplits, ADirectoryInPlaceOfTheFileIsMovedAsideAndTheSplitsGoBesideIt) {
    fs::create_directories(file);
    ScopedLogCapture log;
    SplitsFile stored(file);
    SplitBook book;
    stored.Load(book);
    EXPECT_EQ(log.Count(LogLevel::Warning, "directory"), 1);
    ASSERT_TRUE(stored.Save(TwoCategories()));
    EXPECT_TRUE(fs::is_directory(fs::path(file) += ".corrupt"));
    // A new object reads the path again, which shows that a regular file with both categories now
    // stands where the directory was.
    SplitsFile(file).Load(book);
    EXPECT_EQ(book.categories().size(), 2u);
}

}  // namespace
}  // namespace hk
