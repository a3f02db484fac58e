// Several files replaced as one, and what a start makes of a journal it finds.

#include "platform/settings/atomic_file.h"
#include "platform/settings/file_commit.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Gives a test its own folder holding two old files, one of them in a subfolder, and the path of a
// journal that does not exist yet.
class FileCommitTest : public ::testing::Test {
protected:
    FileCommitTest() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_commit_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(dir / "sub");
        journal = dir / FileCommit::kJournalName;
        WriteBytes(dir / "a.txt", "old a");
        WriteBytes(dir / "sub" / "b.txt", "old b");
    }
    ~FileCommitTest() override {
        // The hook is set through a free function and outlives the fixture, so it is cleared here
        // for tests that stop early.
        SetFileStepHook({});
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(dir, ec);
    }
    fs::path dir, journal;
};

TEST_F(FileCommitTest, AllFilesChangeOrNoneAndNothingIsLeftBehind) {
    {
        FileCommit commit(journal);
        std::error_code ec;
        ASSERT_TRUE(commit.Stage(dir / "a.txt", "new a", ec)) << ec.message();
        ASSERT_TRUE(commit.Stage(dir / "sub" / "b.txt", "new b", ec)) << ec.message();
        commit.Remove(dir / "gone.txt");  // not there: nothing to do
        EXPECT_EQ(ReadBytes(dir / "a.txt"), "old a") << "staged, not yet in place";
        ASSERT_TRUE(commit.Commit(ec)) << ec.message();
    }
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "sub" / "b.txt"), "new b");
    // Neither the journal nor a staged temp file may remain beside the targets.
    EXPECT_EQ(test::Names(dir), (std::set<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(test::Names(dir / "sub"), std::set<std::string>{"b.txt"});

    // Abandoned after staging (the disk filled up on the second file): nothing changes.
    {
        FileCommit commit(journal);
        std::error_code ec;
        ASSERT_TRUE(commit.Stage(dir / "a.txt", "newer a", ec));
        // Set only after the first Stage succeeded, so the failure hits the second file. An empty
        // error code lets a step go ahead.
        SetFileStepHook([](FileStep step, const fs::path&) {
            return step == FileStep::Write ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
        });
        EXPECT_FALSE(commit.Stage(dir / "sub" / "b.txt", "newer b", ec));
        EXPECT_EQ(ec, std::errc::no_space_on_device);
        // Cleared before the block ends, so the commit's destructor drops its staged file without
        // the hook in place.
        SetFileStepHook({});
    }
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "new a");
    EXPECT_EQ(test::Names(dir), (std::set<std::string>{"a.txt", "sub"})) << "the staged file went with the commit";
}

// A journal the start cannot trust is set aside with its commit undone, and never steers a
// rename out of its folder.
TEST_F(FileCommitTest, ADamagedJournalIsMovedAsideAndItsCommitLeftUndone) {
    // A staged file is named after its target, with .tmp. and two numbers added; the journal cases
    // below depend on that pairing.
    const std::string staged = "a.txt.tmp.1.1";
    // A sound journal has the version 1 header, one line per entry (staged name and target, or
    // remove and a target), then "end" with the entry count and a newline. Each case breaks one of
    // these rules: "end 2" after a single entry, for example, is counting wrong.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut off", "hingeknight-commit 1\n" + staged + " a.txt\nend 1"},
        {"without its end", "hingeknight-commit 1\n" + staged + " a.txt\n"},
        {"counting wrong", "hingeknight-commit 1\n" + staged + " a.txt\nend 2\n"},
        {"another header", "hingeknight-commit 2\n" + staged + " a.txt\nend 1\n"},
        {"a target out of the folder", "hingeknight-commit 1\n../x.tmp.1.1 ../x\nend 1\n"},
        {"an absolute target", "hingeknight-commit 1\n/tmp/x.tmp.1.1 /tmp/x\nend 1\n"},
        {"a staged file of another target", "hingeknight-commit 1\nsub/b.txt.tmp.1.1 a.txt\nend 1\n"},
        {"text after its end", "hingeknight-commit 1\n" + staged + " a.txt\nend 1\nremove a.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so a journal wrongly accepted would have a real file to
        // rename and a.txt would show it.
        WriteBytes(dir / staged, "staged a");
        WriteBytes(journal, c.text);
        std::string note;
        EXPECT_EQ(RecoverCommit(journal, note), CommitRecovery::Damaged);
        EXPECT_NE(note.find("damaged"), std::string::npos) << note;
        EXPECT_EQ(ReadBytes(dir / "a.txt"), "old a");
        EXPECT_FALSE(fs::exists(journal));
        // Appends to the file name itself, giving the name the damaged journal was moved to.
        // Removing it starts the next case from a clean folder.
        fs::remove(fs::path(journal) += ".corrupt");
        fs::remove(dir / staged);
    }
    // A whole one is finished, a staged file already renamed counting as done.
    WriteBytes(dir / staged, "staged a");
    // Three entries, matching "end 3": a rename still to do, a rename whose staged file is absent,
    // and a removal.
    WriteBytes(journal, "hingeknight-commit 1\n" + staged + " a.txt\nsub/b.txt.tmp.1.2 sub/b.txt\nremove sub/c.txt\nend 3\n");
    WriteBytes(dir / "sub" / "c.txt", "to go");
    std::string note;
    EXPECT_EQ(RecoverCommit(journal, note), CommitRecovery::Finished) << note;
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "staged a");
    // No staged file for b.txt was written, so recovery takes that rename as made and leaves the
    // target as it stands.
    EXPECT_EQ(ReadBytes(dir / "sub" / "b.txt"), "old b");
    EXPECT_FALSE(fs::exists(dir / "sub" / "c.txt"));
    EXPECT_EQ(test::Names(dir), (std::set<std::string>{"a.txt", "sub"}));
}

}  // namespace
}  // namespace hk
