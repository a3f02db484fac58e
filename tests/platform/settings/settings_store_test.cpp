/*
 * Runs the settings store against real files in a scratch folder. The usual path is to set values,
 * flush them, and open a second store on the same file, which stands in for a restart of the game.
 * Damaged, unreadable or blocked files are laid down by hand before a store opens them, and
 * captured log lines show what it reported. Loading happens in the constructor, so a log capture
 * has to be opened before the store it watches. The last tests check which folder is chosen from
 * an override and the environment, and put the variables back afterwards.
 */
#include "platform/settings/settings_store.h"
#include "platform/settings/user_dirs.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <variant>

#include <csignal>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::ReadBytes;
using test::WriteBytes;

// Counts warnings whatever their text. Paired with a Count for one phrase, it shows that the
// expected warning was the only one.
int Warnings(const ScopedLogCapture& log) { return log.Count(LogLevel::Warning); }

// A scratch folder for settings.cfg.
class SettingsDir : public test::ScratchDir {
public:
    SettingsDir() : ScratchDir("hk_settings_", "settings.cfg") {}
};

// Changes one environment variable for a scope and puts it back at the end. A null value unsets
// the variable. The name pointer is kept, not copied, so it must outlive the object; string
// literals do.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : _name(name) {
        // The old value is copied before the change, because setenv may overwrite or free the text
        // getenv pointed to.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        // A variable that did not exist before is removed again, not left behind as an empty one.
        if (_old) ::setenv(_name, _old->c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

// googletest builds a new fixture for each test, so every test starts with its own folder and no
// settings file.
class SettingsStoreTest : public ::testing::Test, protected SettingsDir {};

using Value = std::variant<int, float, std::string>;

// Picks the setter by the type the variant holds. Anything that is neither int nor float is taken
// as a string, and std::get would throw if it were not.
void Store(SettingsStore& s, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int>(&v)) s.SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&v)) s.SetFloat(key, *f);
    else s.SetString(key, std::get<std::string>(v));
}

// The same list is used for writing and for checking, so an entry added here is tested in both
// directions.
const std::vector<std::pair<std::string, Value>>& AwkwardEntries() {
    // The keys and values hold what a line-based text format can trip over: line breaks, spaces,
    // percent signs, bytes that are not UTF-8. Strings with a zero byte are given their length, or
    // they would end there. Floats such as 65.3 have no exact binary form, so the text needs
    // enough digits to give back the same bits.
    static const std::vector<std::pair<std::string, Value>> entries = {
        {"volume", 0.8f},
        {"best time", 65.3f},
        {"tiny", 1e-30f},
        {"negative zero", -0.0f},
        {"max float", std::numeric_limits<float>::max()},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"line\nbreak", std::string("a\nb\r\n")},
        {"100%", std::string("%41 is not A %")},
        {"a=b", std::string("=x= ")},
        {"名字", std::string("骑士 ✓")},
        {std::string("\xff\0k", 3), std::string("\x80\xfe\0", 3)},
        {"", std::string("empty key")},
        {"empty value", std::string()},
        {"%", std::string("%")},
        {"#not a comment", std::string("\"quoted\" 'x'\t")},
    };
    return entries;
}

TEST_F(SettingsStoreTest, EveryTypeRoundTripsExactlyAcrossARestart) {
    {
        SettingsStore s(file);
        for (const auto& [key, v] : AwkwardEntries()) Store(s, key, v);
        ASSERT_TRUE(s.Flush());
    }
    // Opened before the second store, so it catches anything reported while loading.
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_TRUE(log.lines().empty());
    for (const auto& [key, v] : AwkwardEntries()) {
        // PrintToString escapes the unprintable bytes some keys contain.
        SCOPED_TRACE(testing::PrintToString(key));
        ASSERT_TRUE(s.HasKey(key));
        // The defaults differ from the stored values, so a lost entry cannot pass. Floats are
        // compared as bits because -0.0f == 0.0f would hide a lost sign.
        if (auto* i = std::get_if<int>(&v)) EXPECT_EQ(s.GetInt(key, 12345), *i);
        else if (auto* f = std::get_if<float>(&v))
            EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat(key, 12345.0f)), std::bit_cast<uint32_t>(*f));
        else EXPECT_EQ(s.GetString(key, "default"), std::get<std::string>(v));
    }
}

TEST_F(SettingsStoreTest, FileIsReadableAndIndependentOfInsertionOrder) {
    SettingsDir other;
    // Both stores get the same three entries, in opposite orders.
    SettingsStore a(file), b(other.file);
    a.SetInt("b", 2);
    a.SetString("a b", "x%");
    a.SetFloat("c", 0.5f);
    b.SetFloat("c", 0.5f);
    b.SetString("a b", "x%");
    b.SetInt("b", 2);
    ASSERT_TRUE(a.Flush());
    ASSERT_TRUE(b.Flush());
    // Lines are sorted by key, and each starts with its type letter. Within a key or value a space
    // becomes %20 and a percent sign %25, so "a b" with "x%" is written as "a%20b x%25".
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight settings 1\ns a%20b x%25\ni b 2\nf c 0.5\n");
    EXPECT_EQ(ReadBytes(file), ReadBytes(other.file));
}

TEST_F(SettingsStoreTest, WrongTypeReadsDefaultAndSettingAnotherTypeReplaces) {
    SettingsStore s(file);
    s.SetFloat("k", 1.5f);
    // The stored 1.5 is not converted to 1 or to text: a getter of another type returns its
    // default, as if the key were missing.
    EXPECT_EQ(s.GetInt("k", 7), 7);
    EXPECT_EQ(s.GetString("k", "d"), "d");
    EXPECT_EQ(s.GetFloat("k", 2.0f), 1.5f);

    // A key holds one value of one type, so the string takes the float's place, in memory and in
    // the file.
    s.SetString("k", "text");
    EXPECT_EQ(s.GetFloat("k", 2.0f), 2.0f);
    ASSERT_TRUE(s.Flush());

    SettingsStore reloaded(file);
    EXPECT_EQ(reloaded.GetString("k"), "text");
    EXPECT_EQ(reloaded.GetFloat("k", 2.0f), 2.0f);
    EXPECT_EQ(reloaded.GetInt("k", 3), 3);
}

TEST_F(SettingsStoreTest, WritesAreVisibleAtOnceButPersistOnlyOnFlush) {
    SettingsStore s(file);
    s.SetInt("deaths", 3);
    EXPECT_EQ(s.GetInt("deaths"), 3);
    // A temporary store sees only what is on disk, so it shows that the value of s has not been
    // written yet.
    EXPECT_FALSE(SettingsStore(file).HasKey("deaths"));
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(SettingsStore(file).GetInt("deaths"), 3);
}

TEST_F(SettingsStoreTest, DeletionsPersistAfterFlush) {
    {
        SettingsStore s(file);
        s.SetInt("a", 1);
        s.SetFloat("b", 2.0f);
        s.SetString("c", "3");
        ASSERT_TRUE(s.Flush());
        // The key is already in the file, so this flush has to take a line out and not just add
        // new ones.
        s.DeleteKey("b");
        EXPECT_FALSE(s.HasKey("b"));
        ASSERT_TRUE(s.Flush());
    }
    {
        SettingsStore s(file);
        EXPECT_TRUE(s.HasKey("a"));
        EXPECT_FALSE(s.HasKey("b"));
        EXPECT_TRUE(s.HasKey("c"));
        // The entries were loaded from disk, not set in this session; DeleteAll must clear those
        // as well.
        s.DeleteAll();
        ASSERT_TRUE(s.Flush());
    }
    SettingsStore s(file);
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_FALSE(s.HasKey("c"));
}

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsSilentlyAndIsNotCreatedByAnEmptyFlush) {
    ScopedLogCapture log;
    SettingsStore s(dir / "sub" / "settings.cfg");
    EXPECT_EQ(s.GetInt("x", 4), 4);
    EXPECT_EQ(s.GetFloat("x", 4.5f), 4.5f);
    EXPECT_EQ(s.GetString("x", "four"), "four");
    EXPECT_FALSE(s.HasKey("x"));
    // With nothing to save, a flush counts as a success and does not even create the folder.
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(dir / "sub"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsStoreTest, FlushCreatesMissingDirectories) {
    const fs::path nested = dir / "a" / "b" / "settings.cfg";
    SettingsStore s(nested);
    s.SetInt("x", 1);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(SettingsStore(nested).GetInt("x"), 1);
}

TEST_F(SettingsStoreTest, FailedFlushReturnsFalseWithAWarningEveryTime) {
    WriteBytes(dir / "blocker", "a file where a folder should be");
    // The parent of this path is a plain file, so neither the folder nor the settings file can be
    // created.
    const fs::path blocked = dir / "blocker" / "settings.cfg";
    ScopedLogCapture log;
    SettingsStore s(blocked);
    s.SetInt("x", 1);
    EXPECT_FALSE(s.Flush());
    EXPECT_FALSE(s.Flush());
    // Two failed flushes give two warnings, both naming the path; the second is not swallowed as a
    // repeat.
    EXPECT_EQ(log.Count(LogLevel::Warning, blocked.string()), 2);
}

TEST_F(SettingsStoreTest, AbortBeforeRenameLeavesTheOldFileIntactAndNoTempBehind) {
    {
        SettingsStore s(file);
        s.SetInt("best", 653);
        ASSERT_TRUE(s.Flush());
    }
    const std::string before = ReadBytes(file);
    const std::string next = "# Hinge Knight settings 1\ni best 1\n";
    // Starts false, so the test also fails if the callback finds no temp file at all.
    bool tempWasComplete = false;
    std::error_code ec;
    // The callback runs when the new content is written but not yet renamed into place; returning
    // false cancels the rename. Anything in the folder other than the settings file is the temp
    // file, and it must already hold the full text.
    bool ok = WriteFileAtomically(file, next, ec, [&] {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != file) tempWasComplete = ReadBytes(e.path()) == next;
        return false;
    });
    EXPECT_FALSE(ok);
    // A cancelled write has its own error code, which tells it apart from a disk error.
    EXPECT_EQ(ec, std::errc::operation_canceled);
    EXPECT_TRUE(tempWasComplete);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Names(dir), std::set<std::string>{"settings.cfg"});
    EXPECT_EQ(SettingsStore(file).GetInt("best"), 653);
}

TEST_F(SettingsStoreTest, StaleTempFilesFromACrashAreIgnored) {
    {
        SettingsStore s(file);
        s.SetInt("x", 1);
        ASSERT_TRUE(s.Flush());
    }
    // Names our own writer would pick next, so the flush below must step around them.
    for (int n = 0; n < 64; ++n)
        WriteBytes(dir / ("settings.cfg.tmp." + std::to_string(::getpid()) + "." + std::to_string(n)), "i x");
    ScopedLogCapture log;
    SettingsStore s(file);
    // The leftovers contain "i x", which is not a whole entry; none of them may be read as
    // settings.
    EXPECT_EQ(s.GetInt("x"), 1);
    s.SetInt("x", 2);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(SettingsStore(file).GetInt("x"), 2);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsStoreTest, CorruptFileKeepsGoodLinesAndMovesTheOriginalAside) {
    const std::string original =
        "# Hinge Knight settings 1\n"
        "i best_time_ms 65300\n"
        "this is not an entry\n"
        "f volume 0.25\n"
        "s name %ZZ\n"
        "s name Ada\n";
    WriteBytes(file, original);
    {
        ScopedLogCapture log;
        SettingsStore s(file);
        EXPECT_EQ(s.GetInt("best_time_ms"), 65300);
        EXPECT_EQ(s.GetFloat("volume"), 0.25f);
        EXPECT_EQ(s.GetString("name"), "Ada");
        // One warning covers the whole file and carries its path, a bad line's number and the
        // count of dropped lines.
        ASSERT_EQ(Warnings(log), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "line 3"), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "2 of 6 lines dropped"), 1);
        EXPECT_EQ(ReadBytes(dir / "settings.cfg.corrupt"), original);
        ASSERT_TRUE(s.Flush());
    }
    // The second start is silent because the file now holds only the good lines.
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.GetInt("best_time_ms"), 65300);
    EXPECT_EQ(s.GetString("name"), "Ada");
}

TEST_F(SettingsStoreTest, ASecondCorruptLoadNeverOverwritesTheFirstAsideCopy) {
    WriteBytes(file, "first garbage\n");
    // Opening the store is enough to move the damaged file aside; no flush is needed. The second
    // store finds .corrupt taken and goes on to .corrupt.1.
    SettingsStore first(file);
    WriteBytes(file, "second garbage\n");
    ScopedLogCapture log;
    SettingsStore second(file);
    EXPECT_EQ(ReadBytes(dir / "settings.cfg.corrupt"), "first garbage\n");
    EXPECT_EQ(ReadBytes(dir / "settings.cfg.corrupt.1"), "second garbage\n");
    EXPECT_EQ(log.Count(LogLevel::Warning, "settings.cfg.corrupt.1"), 1);
}

TEST_F(SettingsStoreTest, HeaderlessFileKeepsItsEntriesButIsReported) {
    WriteBytes(file, "i a 1\ns b x\n");
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("a"), 1);
    EXPECT_EQ(s.GetString("b"), "x");
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 1"), 1);
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_TRUE(fs::exists(dir / "settings.cfg.corrupt"));
}

TEST_F(SettingsStoreTest, BinaryGarbageGivesDefaultsAndOneWarning) {
    std::string garbage;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::minstd_rand rng(7);
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>(rng() & 0xFF);
    WriteBytes(file, garbage);
    {
        ScopedLogCapture log;
        SettingsStore s(file);
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1);
        EXPECT_EQ(ReadBytes(dir / "settings.cfg.corrupt"), garbage);
        ASSERT_TRUE(s.Flush());
    }
    // None of the bytes formed a valid entry, so the header is all that is left to write.
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight settings 1\n");
}

TEST_F(SettingsStoreTest, ADirectoryInPlaceOfTheFileGivesDefaultsAndOneWarning) {
    fs::create_directories(file);
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("x", 9), 9);
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1);
    s.SetInt("x", 1);
    // The flush must succeed even though a folder stood at the file's own path when the store was
    // opened.
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(SettingsStore(file).GetInt("x"), 1);
}

TEST_F(SettingsStoreTest, SalvagedValuesAreOnDiskBeforeTheGameCouldBeKilled) {
    const std::string original = "# Hinge Knight settings 1\ni best_time_ms 65300\n\x01\x02 torn\ns jump Space\n";
    WriteBytes(file, original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child opens the store and kills itself at once. SIGKILL runs no destructors, so whatever
    // the parent finds on disk was written by the constructor.
    if (child == 0) {
        ScopedLogCapture quiet;
        SettingsStore s(file);
        ::kill(::getpid(), SIGKILL);  // no exit, no flush
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the child died by the signal; the exit code 3 would mean that the kill did not
    // work.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(dir / "settings.cfg.corrupt"), original);
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("best_time_ms"), 65300);
    EXPECT_EQ(s.GetString("jump"), "Space");
    EXPECT_TRUE(log.lines().empty()) << "the salvaged file is sound and newer than its damaged copy";
}

TEST_F(SettingsStoreTest, ADamagedCopyNewerThanTheSettingsWarnsAtEveryStart) {
    {
        SettingsStore s(file);
        s.SetInt("best", 1);
        ASSERT_TRUE(s.Flush());
    }
    WriteBytes(dir / "settings.cfg.corrupt", "i best 7");
    // Both files were written moments apart and could carry the same time, so the copy is moved 5
    // seconds ahead to be clearly newer.
    fs::last_write_time(dir / "settings.cfg.corrupt", fs::last_write_time(file) + std::chrono::seconds(5));
    // The second round shows that the warning comes back and is not used up by the first start.
    for (int start = 0; start < 2; ++start) {
        ScopedLogCapture log;
        SettingsStore s(file);
        // The damaged copy says 7 but is only reported; its values are not merged in.
        EXPECT_EQ(s.GetInt("best"), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "settings.cfg.corrupt"), 1);
    }
    // With the settings file gone, only the damaged copy is left, which has a message of its own.
    fs::remove(file);
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(log.Count(LogLevel::Warning, "is missing but the damaged copy"), 1);
}

TEST_F(SettingsStoreTest, AFileCutOffMidNumberDropsItsLastLine) {
    // The last line has no newline, so its number may be incomplete: 12 parses, yet it is the
    // start of 123. The whole line is dropped, as a default is better than a wrong value.
    WriteBytes(file, "# Hinge Knight settings 1\ni best_time_ms 65300\ni deaths 12");  // was "123\n"
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("best_time_ms"), 65300);
    EXPECT_FALSE(s.HasKey("deaths"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 3: cut off"), 1);
    // No flush was made here: loading itself rewrote the file without the cut line.
    EXPECT_EQ(ReadBytes(file), "# Hinge Knight settings 1\ni best_time_ms 65300\n");
}

TEST_F(SettingsStoreTest, ADuplicateKeyNamesTheEarlierLineAsDropped) {
    WriteBytes(file, "# Hinge Knight settings 1\ni lives 1\ni other 5\ni lives 3\n");
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("lives"), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 2: duplicate key, replaced by line 4"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "1 of 4 lines dropped"), 1);
}

TEST_F(SettingsStoreTest, TempFilesOfWritersThatAreGoneAreRemoved) {
    // A child that exits at once yields a process id that was real and is now free. Without the
    // waitpid it would stay a zombie and its id would still be in use.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The process id in a temp file's name tells the store whether its writer still runs. This one
    // belongs to the ended child, the next one to this test.
    const fs::path stale = dir / ("settings.cfg.tmp." + std::to_string(child) + ".0");
    const fs::path live = dir / ("settings.cfg.tmp." + std::to_string(::getpid()) + ".900");
    WriteBytes(stale, "i x");
    WriteBytes(live, "i x");
    SettingsStore s(file);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "its writer may still rename it";
}

// A file the game cannot read now may be sound: it is reported, the game plays on defaults, and
// nothing is written over it or beside it.
class UnreadableSettings : public SettingsStoreTest, public ::testing::WithParamInterface<test::UnreadableCase> {};

TEST_P(UnreadableSettings, AreReportedWithoutWaitingAndNeverSavedOver) {
    const std::string original = "# Hinge Knight settings 1\ni best_time_ms 65300\n";
    WriteBytes(file, original);
    // Turns the sound file into the unreadable kind this case is about.
    GetParam().make(file);
    fs::permissions(dir, fs::perms::all);  // anyone could replace the file, so only the store holds back
    // The child runs unprivileged because root can read a file whatever its permissions say. Its
    // result names the step that failed: 1 for loading, 2 for a first flush that claimed to save,
    // 3 for the second flush or the number of warnings.
    const int result = test::RunInChild([&] {
        ScopedLogCapture log;
        SettingsStore s(file);  // a FIFO used to wait for a writer forever
        if (s.GetInt("best_time_ms", -1) != -1 || log.Count(LogLevel::Warning, GetParam().reason) != 1) return 1;
        s.SetInt("best_time_ms", 1);
        if (s.Flush()) return 2;
        // Both flushes fail, but "not saved" is logged once only.
        return s.Flush() || log.Count(LogLevel::Warning, "not saved") != 1 ? 3 : 0;
    }, test::RunAs::Unprivileged);
    EXPECT_EQ(result, 0);
    // No damaged copy and no temp file may appear, since the original may be sound.
    EXPECT_EQ(Names(dir), std::set<std::string>{"settings.cfg"});
    if (fs::is_regular_file(file)) {
        // The case may have taken away read permission, so it is given back before the bytes are
        // compared.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(file), original);
    } else {
        EXPECT_TRUE(fs::is_fifo(file));
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsStoreTest, UnreadableSettings, ::testing::ValuesIn(test::kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A store that found no file at start keeps this session's changes and writes them at the
// first flush after the way is clear; a file that appeared there meanwhile keeps what the
// session never touched.
TEST_F(SettingsStoreTest, ChangesMadeWhileTheFileCouldNotBeThereAreWrittenOnceItCan) {
    struct Case {
        const char* what;
        fs::path file;                          // where the store keeps its file
        std::function<void()> block, unblock;   // before the start; before the last flush
        std::map<std::string, int> want;        // the file at the end
    };
    const fs::path blocker = dir / "blocker";
    const fs::path later = dir / "later" / "settings.cfg";
    // In the last case the file that appears holds other 7, gone 3 and kept 5. The session set
    // kept to 1 and deleted gone, so these two win, while other was not touched and stays 7.
    const Case cases[] = {
        {"a plain file where its folder should be", blocker / "settings.cfg",
         [&] { WriteBytes(blocker, "not a folder"); }, [&] { fs::remove(blocker); }, {{"kept", 1}}},
        {"a plain file where a folder above it should be", blocker / "sub" / "settings.cfg",
         [&] { WriteBytes(blocker, "not a folder"); }, [&] { fs::remove(blocker); }, {{"kept", 1}}},
        {"its folder missing, then made with a file by someone else", later, [] {},
         [&] {
             fs::create_directories(later.parent_path());
             WriteBytes(later, "# Hinge Knight settings 1\ni other 7\ni gone 3\ni kept 5\n");
         },
         {{"kept", 1}, {"other", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        {
            ScopedLogCapture log;
            SettingsStore s(c.file);
            s.SetInt("kept", 1);
            // Set and deleted before any flush, yet the deletion must be remembered, or the gone
            // entry in the file that appears later would survive.
            s.SetInt("gone", 2);
            s.DeleteKey("gone");
            // The third case has nothing in the way: a flush here would create the folder itself,
            // and the file would no longer be someone else's.
            if (c.file != later) {
                EXPECT_FALSE(s.Flush()) << "the way is blocked";
            }
            c.unblock();
            // Sets the value it already has, so the flush must still write the change made while
            // the way was blocked.
            s.SetInt("kept", 1);
            EXPECT_TRUE(s.Flush());
        }
        const SettingsStore back(c.file);
        // The default -1 is not a wanted value, so a missing key fails the check.
        for (const auto& [key, value] : c.want) EXPECT_EQ(back.GetInt(key, -1), value) << key;
        EXPECT_FALSE(back.HasKey("gone"));
        std::error_code ec;
        // The first case leaves blocker as a folder, and the second needs to write a plain file at
        // that same path.
        fs::remove_all(c.file.parent_path() == blocker ? blocker : c.file.parent_path(), ec);
        fs::remove_all(blocker, ec);
    }
}

class BadLineTest : public ::testing::TestWithParam<std::string>, protected SettingsDir {};

TEST_P(BadLineTest, IsDroppedAloneAndReportedOnce) {
    WriteBytes(file, "# Hinge Knight settings 1\ni keep_a 1\n" + GetParam() + "\ns keep_b hello\n");
    ScopedLogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("keep_a"), 1);
    EXPECT_EQ(s.GetString("keep_b"), "hello");
    EXPECT_FALSE(s.HasKey("key"));
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "line 3"), 1);
    EXPECT_TRUE(fs::exists(dir / "settings.cfg.corrupt"));
}

// Covers unknown type letters, missing or extra fields, numbers out of range or in the wrong form,
// broken escapes, and raw bytes that should have been escaped. The string with a zero byte is
// given its length of 9, or it would stop at "s key a" and be a valid line.
INSTANTIATE_TEST_SUITE_P(SettingsStore, BadLineTest,
                         ::testing::Values("x key 1", "ii key 1", "i key", "i key 1 2", "i key 1.5",
                                           "i key 99999999999", "i key +1", "f key abc", "f key 1e999",
                                           "s key %4", "s key %zz", "s %g1 v", "s key caf\xc3\xa9",
                                           std::string("s key a\0b", 9), "garbage"));

TEST(SettingsDefaultPath, OverrideWinsOverTheEnvironment) {
    EnvVar env("HINGEKNIGHT_SETTINGS_DIR", "/from/env");
    // The variable is set as well, so this shows which of the two comes first.
    EXPECT_EQ(SettingsStore::DefaultPath("/from/override"), fs::path("/from/override/settings.cfg"));
    EXPECT_EQ(SettingsStore::DefaultPath(""), fs::path("/from/env/settings.cfg"));
}

#ifdef __linux__
TEST(SettingsDefaultPath, FallsBackToThePerUserFolder) {
    SettingsDir home;
    EnvVar env("HINGEKNIGHT_SETTINGS_DIR", "");
    EnvVar xdg("XDG_DATA_HOME", home.dir.c_str());
    // Normalised so that a difference in separators alone does not fail the comparison.
    EXPECT_EQ(SettingsStore::DefaultPath("").lexically_normal(),
              home.dir / "HingeKnight" / "HingeKnight" / "settings.cfg");
}

// The XDG rules: only an absolute path counts; a relative one would put the settings and the
// picture cache under whatever folder the game was started from.
TEST(SettingsDefaultPath, RelativeXdgFoldersAreIgnored) {
    EnvVar env("HINGEKNIGHT_SETTINGS_DIR", "");
    // Each row gives the three variables, with null for unset, and the two paths expected. With
    // reldata and HOME at /home/runner, the relative folder is ignored and the settings go under
    // /home/runner/.local/share. The last row has a relative HOME too, which leaves the bare file
    // name.
    const struct {
        const char *data, *cache, *home;
        fs::path settings, rasters;
    } cases[] = {
        {"reldata", "relcache", "/home/runner", "/home/runner/.local/share/HingeKnight/HingeKnight/settings.cfg",
         "/home/runner/.cache"},
        {"./reldata", "", "/home/runner", "/home/runner/.local/share/HingeKnight/HingeKnight/settings.cfg", "/home/runner/.cache"},
        {"/xdg/data", "/xdg/cache", "/home/runner", "/xdg/data/HingeKnight/HingeKnight/settings.cfg", "/xdg/cache"},
        {nullptr, nullptr, "/home/runner", "/home/runner/.local/share/HingeKnight/HingeKnight/settings.cfg",
         "/home/runner/.cache"},
        {"reldata", "relcache", "relhome", "settings.cfg", ""},  // nothing absolute: the working folder, as before
    };
    for (const auto& c : cases) {
        // Created inside the loop, so the variables are restored before the next row sets its own.
        EnvVar data("XDG_DATA_HOME", c.data), cache("XDG_CACHE_HOME", c.cache), home("HOME", c.home);
        // A null char pointer must not be streamed, so an unset variable is printed as "(unset)".
        EXPECT_EQ(SettingsStore::DefaultPath(""), c.settings) << (c.data ? c.data : "(unset)");
        EXPECT_EQ(UserDirs::CacheHome(), c.rasters) << (c.cache ? c.cache : "(unset)");
    }
}
#endif

}  // namespace
}  // namespace hk
