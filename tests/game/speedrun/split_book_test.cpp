// Split and gold bookkeeping over a table of runs, the stored book, and the LiveSplit file read
// back with an XML reader.

#include "game/speedrun/lss_export.h"
#include "game/speedrun/speedrun_manager.h"
#include "game/speedrun/split_book.h"
#include "platform/log/log.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using C = SplitColor;

// Plays a fixed table of speedruns through the split book and checks colours, golds, personal best
// and counts after each run. The rows share one book and depend on their order, since each is
// judged against the records left by the rows before it. A run goes through StartRun, then Split
// by segment index, then either Finish or Reset. PlayTable rebuilds the same end state for later
// tests, which save it, damage its JSON, push its counts and history to their limits, or export
// it. Tests that touch files work in a temporary folder owned by the SplitFiles fixture.
struct RunRow {
    const char* what;
    // Cumulative times since the start of the run, not segment lengths: 10, 25, 40 means segments
    // of 10, 15 and 15. A reset run lists fewer than three.
    std::vector<double> splits;  // game seconds; real time is half a second more
    bool finish;
    // One colour per entry of splits; the table test uses the same index for both, so the lengths
    // must match.
    std::vector<C> colors;
    bool newBest;
    // Golds of all three segments after the row has ended, including those carried over from
    // earlier rows.
    std::vector<double> bestSegments;
    double personalBest;
};

// Three segments; each row plays one run on the book the rows before it left.
const std::vector<RunRow> kRuns = {
    {"first run", {10, 25, 40}, true, {C::Gold, C::Gold, C::PersonalBest}, true, {10, 15, 15}, 40},
    {"faster", {9, 23, 37}, true, {C::Gold, C::Gold, C::PersonalBest}, true, {9, 14, 14}, 37},
    {"slower, ahead then losing", {8.8, 22.9, 37.5}, true, {C::Gold, C::AheadLosing, C::BehindLosing}, false, {8.8, 14, 14}, 37},
    {"reset after two stages keeps its golds", {8.5, 22.4}, false, {C::Gold, C::Gold}, false, {8.5, 13.9, 14}, 37},
    {"a tie is no new best", {9, 23, 37}, true, {C::BehindLosing, C::BehindLosing, C::BehindLosing}, false, {8.5, 13.9, 14}, 37},
    {"behind but gaining", {9.6, 23.5, 37.4}, true, {C::BehindLosing, C::BehindGaining, C::Gold}, false, {8.5, 13.9, 13.9}, 37},
};

// Replays the rows without checking them. The book it returns has a personal best of 37 from the
// second row, golds of 8.5, 13.9 and 13.9, and six attempts of which five were completed.
SplitBook PlayTable() {
    SplitBook book;
    for (const RunRow& run : kRuns) {
        book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 10:00:00");
        for (size_t i = 0; i < run.splits.size(); ++i) book.Split(i, {run.splits[i], run.splits[i] + 0.5});
        if (run.finish) book.Finish("12/24/2026 10:01:00");
        else book.Reset("12/24/2026 10:00:30");
    }
    return book;
}

// The third row shows how colours are chosen: 8.8 beats the gold of 9; 22.9 is 0.1 ahead of the
// best run's 23 but the lead was 0.2 one split earlier, so it is ahead and losing; 37.5 is behind
// 37. A tie counts as behind and losing. In the last row the final segment is 37.4 - 23.5 = 13.9,
// under the gold of 14, and gold takes precedence over being 0.4 behind.
TEST(SplitBook, TableOfRuns) {
    SplitBook book;
    int completed = 0;
    for (const RunRow& run : kRuns) {
        SCOPED_TRACE(run.what);
        book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 10:00:00");
        for (size_t i = 0; i < run.splits.size(); ++i) {
            const RunSplit* split = book.Split(i, {run.splits[i], run.splits[i] + 0.5});
            // An ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(split, nullptr);
            EXPECT_EQ(split->color, run.colors[i]) << "split " << i;
        }
        bool newBest = false;
        if (run.finish) {
            // Finish tells whether this run became the personal best. Reset gives no such answer,
            // so newBest stays false for a reset row.
            newBest = book.Finish("12/24/2026 10:01:00");
            ++completed;
        } else {
            book.Reset("12/24/2026 10:00:30");
        }
        EXPECT_EQ(newBest, run.newBest);
        const SplitCategory& c = *book.FindCategory(SplitBook::kFullRun);
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(c.segments[i].bestSegment) << "segment " << i;
            EXPECT_NEAR(c.segments[i].bestSegment->game, run.bestSegments[i], 1e-9) << "gold " << i;
            // Real time runs half a second ahead of game time at each split, so the offset shows
            // in the first segment and cancels in the later ones: (25.5 - 10.5) is 15, the same as
            // in game time.
            EXPECT_NEAR(c.segments[i].bestSegment->real, run.bestSegments[i] + (i == 0 ? 0.5 : 0), 1e-9) << "gold " << i;
        }
        EXPECT_NEAR(*c.PersonalBestTime(), run.personalBest, 1e-9);
        // The sum of best can drop without a finished run: after the reset row it is 8.5 + 13.9 +
        // 14 = 36.4, while the personal best stays at 37.
        EXPECT_NEAR(*c.SumOfBest(), run.bestSegments[0] + run.bestSegments[1] + run.bestSegments[2], 1e-9);
        EXPECT_EQ(c.completedCount, completed);
    }
    const SplitCategory& c = *book.FindCategory(SplitBook::kFullRun);
    // Attempts count every start, finished or reset, whereas the completed count above moves with
    // finishes alone.
    EXPECT_EQ(c.attemptCount, static_cast<int>(kRuns.size()));
    ASSERT_EQ(c.attempts.size(), kRuns.size());
    EXPECT_FALSE(c.attempts[3].time) << "the reset attempt has no time";
    EXPECT_EQ(c.segments[2].history.size(), kRuns.size() - 1) << "the reset run never timed its last segment";
}

TEST(SplitBook, CategoriesSkippedSplitsAndDeltas) {
    SplitBook book;
    // CategoryName takes a zero-based stage index, so 1 is stage 2. Segment indexes start at 0
    // again inside the category, which makes index 1 below Stage 3.
    book.StartRun(SplitBook::CategoryName(1), {"Stage 2", "Stage 3"}, "");
    EXPECT_EQ(book.runCategory(), "Practice from stage 2");
    // A skipped split leaves the next segment untimed: no gold from it.
    const RunSplit* last = book.Split(1, {30, 31});
    ASSERT_NE(last, nullptr);
    // There is no earlier personal best to compare with, and the segment's own length is unknown,
    // so the final split gets the personal best colour and not gold.
    EXPECT_EQ(last->color, C::PersonalBest);
    EXPECT_EQ(book.Split(0, {10, 10}), nullptr) << "a split behind the last one is ignored";
    // Neither the skipped split nor the ignored late one keeps the run from being recorded as the
    // new best.
    EXPECT_TRUE(book.Finish(""));
    EXPECT_FALSE(book.FindCategory(SplitBook::CategoryName(1))->segments[1].bestSegment);
    EXPECT_EQ(book.FindCategory(SplitBook::kFullRun), nullptr) << "practice never touches the full run";

    // Deltas carry an explicit sign and one decimal. The sign goes before the whole text, so -62.3
    // seconds turn into -1:02.3 with the minutes split off the absolute value.
    EXPECT_EQ(PanelDelta(-1.24), "-1.2");
    EXPECT_EQ(PanelDelta(0.05), "+0.1");
    EXPECT_EQ(PanelDelta(-62.3), "-1:02.3");
    EXPECT_EQ(PanelTime(65.3), "1:05.3");
    // 3725.31 is 1 hour, 2 minutes and 5.31 seconds; once hours are shown, the minutes are padded
    // to two digits.
    EXPECT_EQ(PanelTime(3725.31), "1:02:05.3");
    // The LiveSplit form has a fixed layout: two-digit hours even when zero, and seven decimals.
    EXPECT_EQ(LssTime(83.4560001), "00:01:23.4560001");
    EXPECT_EQ(LssTime(3600 + 5.5), "01:00:05.5000000");
}

// Gives each test its own empty folder and removes it with everything in it afterwards.
class SplitFiles : public ::testing::Test {
protected:
    SplitFiles() {
        std::random_device rd;
        // The process id keeps test programs running side by side apart; the random number does
        // the same for fixtures within one process and for folders left under a reused id.
        dir = fs::temp_directory_path() / ("hk_splits_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~SplitFiles() override {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(SplitFiles, BookRoundTripsAndDamageIsNamed) {
    const SplitBook book = PlayTable();
    std::string error;
    ASSERT_TRUE(book.Save(dir / "splits.json", error)) << error;
    SplitBook back;
    ASSERT_TRUE(back.Load(dir / "splits.json", error)) << error;
    // Comparing the JSON covers whatever ToJson writes in one step, so a stored field that Load
    // drops shows up here.
    EXPECT_EQ(back.ToJson(), book.ToJson());

    nlohmann::ordered_json damaged = book.ToJson();
    // The text looks like a number but its type is a string, and Load must refuse it instead of
    // converting it.
    damaged["categories"][0]["segments"][2]["bestSegment"]["game"] = "14";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(dir / "bad.json") << damaged.dump();
    EXPECT_FALSE(back.Load(dir / "bad.json", error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("$.categories[0].segments[2].bestSegment"), std::string::npos) << error;
    // The object still held the round-tripped book, so a failed load must not leave old categories
    // behind. The file's one category is the damaged one, hence nothing remains.
    EXPECT_TRUE(back.categories().empty());
    EXPECT_TRUE(back.Load(dir / "missing.json", error)) << "no file yet is an empty book";
}

// Values of the wrong kind or out of range: each is named with its place, none aborts, and the
// other categories of the file are kept.
TEST_F(SplitFiles, BadValuesAreRefusedWithTheirPlace) {
    struct Case {
        const char* what;
        // Edits the JSON in place. The lambdas are generic, and this signature fixes the type they
        // are called with.
        std::function<void(nlohmann::ordered_json&)> damage;
        // Path looked for in the error text. For times the expected path stops at the enclosing
        // value, such as personalBest, and not at its game or real member.
        const char* place;
    };
    const Case cases[] = {
        {"a format that is a number", [](auto& j) { j["format"] = 1; }, "$.format"},
        {"an attempt's start that is a number", [](auto& j) { j["categories"][0]["attempts"][0]["started"] = 5; },
         "$.categories[0].attempts[0].started"},
        {"an attempt's end that is a list", [](auto& j) { j["categories"][0]["attempts"][1]["ended"] = {1}; },
         "$.categories[0].attempts[1].ended"},
        {"a split time of 1e300", [](auto& j) { j["categories"][0]["segments"][1]["personalBest"]["game"] = 1e300; },
         "$.categories[0].segments[1].personalBest"},
        {"a gold past the longest time", [](auto& j) { j["categories"][0]["segments"][0]["bestSegment"]["real"] = 2e8; },
         "$.categories[0].segments[0].bestSegment"},
        {"a history time of 1e300", [](auto& j) { j["categories"][0]["segments"][0]["history"][0]["game"] = 1e300; },
         "$.categories[0].segments[0].history[0]"},
        {"an attempt id past 32 bits", [](auto& j) { j["categories"][0]["attempts"][0]["id"] = int64_t{1} << 40; },
         "$.categories[0].attempts[0].id"},
        {"a history attempt past 32 bits", [](auto& j) { j["categories"][0]["segments"][0]["history"][0]["attempt"] = -(int64_t{1} << 40); },
         "$.categories[0].segments[0].history[0].attempt"},
        {"an attempt count past the largest int", [](auto& j) { j["categories"][0]["attemptCount"] = 2147483648LL; },
         "$.categories[0].attemptCount"},
        {"a completed count as a string", [](auto& j) { j["categories"][0]["completedCount"] = "5"; },
         "$.categories[0].completedCount"},
    };
    // The practice category lands at index 1, while the damage in the cases goes to index 0 or to
    // the format, so it can show what survives.
    SplitBook two = PlayTable();
    two.StartRun("Practice from stage 2", {"Stage 2", "Stage 3"}, "12/24/2026 11:00:00");
    two.Reset("12/24/2026 11:00:10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case, so that damage from one does not reach the next.
        nlohmann::ordered_json damaged = two.ToJson();
        c.damage(damaged);
        std::ofstream(dir / "bad.json") << damaged.dump();
        SplitBook back;
        std::string error;
        EXPECT_FALSE(back.Load(dir / "bad.json", error));
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        // The format belongs to the whole file and not to one category, so nothing is required of
        // the categories in that case.
        if (std::string(c.place) != "$.format") {
            EXPECT_NE(back.FindCategory("Practice from stage 2"), nullptr) << "the other category stays";
        }
    }
}

// Counts stop at the largest int instead of wrapping to a negative one, which the next start
// refused as damage, dropping the category with its personal best and golds.
TEST_F(SplitFiles, CountsStopAtTheLargestIntAndTheFileStillLoads) {
    SplitBook book = PlayTable();
    SplitCategory& full = book.Category(SplitBook::kFullRun);
    // Both counts start at the limit: StartRun would push the first past it and Finish the second.
    full.attemptCount = 2147483647;
    full.completedCount = 2147483647;
    book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 12:00:00");
    // Splits at 30, 31 and 32 seconds; the final 32 beats the personal best of 37, so Finish must
    // report a new best even with the counts full.
    for (size_t i = 0; i < 3; ++i) book.Split(i, {30.0 + static_cast<double>(i), 31.0 + static_cast<double>(i)});
    EXPECT_TRUE(book.Finish("12/24/2026 12:01:00"));
    EXPECT_EQ(book.FindCategory(SplitBook::kFullRun)->attemptCount, 2147483647);
    EXPECT_EQ(book.FindCategory(SplitBook::kFullRun)->completedCount, 2147483647);
    std::string error;
    ASSERT_TRUE(book.Save(dir / "splits.json", error)) << error;
    SplitBook back;
    ASSERT_TRUE(back.Load(dir / "splits.json", error)) << error;
    ASSERT_NE(back.FindCategory(SplitBook::kFullRun), nullptr);
    EXPECT_EQ(back.FindCategory(SplitBook::kFullRun)->PersonalBestTime(), 32.0);
}

// The file is written as the document would print it, without the document; a long history
// keeps its latest thousand attempts while the counts go on.
TEST_F(SplitFiles, TheWrittenTextIsTheDocumentsAndTheHistoryIsBounded) {
    SplitBook book = PlayTable();
    // ToText builds its text separately from the JSON document, so any change to one has to be
    // matched in the other: indent of one space, plus a final newline.
    EXPECT_EQ(book.ToText(), book.ToJson().dump(1) + "\n");
    EXPECT_EQ(SplitBook().ToText(), SplitBook().ToJson().dump(1) + "\n");
    for (int i = 0; i < 1500; ++i) {
        book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 12:00:00");
        // Fifty seconds is far slower than the gold of 8.5, and the run is reset, so these runs
        // add history without touching a record.
        book.Split(0, {50, 50});
        book.Reset("12/24/2026 12:00:05");
    }
    const SplitCategory& full = *book.FindCategory(SplitBook::kFullRun);
    // Six runs from the table plus 1500 here. Ids go on counting after old attempts are dropped,
    // so the last kept one has id 1506 and ids do not match positions in the list.
    EXPECT_EQ(full.attemptCount, 1506);
    EXPECT_EQ(full.attempts.size(), SplitBook::kKeptAttempts);
    EXPECT_EQ(full.attempts.back().id, 1506);
    EXPECT_EQ(full.segments[0].history.size(), SplitBook::kKeptAttempts);
    EXPECT_EQ(full.PersonalBestTime(), 37.0) << "the records stay";
    EXPECT_EQ(book.ToText(), book.ToJson().dump(1) + "\n");
}

// --export-splits: a damaged splits file is an error naming it (a format that was a number
// aborted the program), and the output replaces only a regular file or what a link leads to.
TEST_F(SplitFiles, TheExportNamesBadSplitsAndReplacesOnlyRegularFiles) {
    // The export is given the settings path alone and finds the splits in the speedrun folder
    // beside it. The settings file itself is not created here.
    const fs::path settings = dir / "settings.cfg", splits = dir / "speedrun" / "splits.json";
    fs::create_directories(splits.parent_path());
    std::string error;
    ASSERT_TRUE(PlayTable().Save(splits, error)) << error;
    const fs::path fifo = dir / "fifo.lss", target = dir / "target.lss", link = dir / "link.lss";
    // Opening a FIFO for writing normally waits for a reader, so the export has to recognise it
    // before such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    const struct {
        const char* what;
        std::string splitsText;  // empty: the good ones
        fs::path out;
        int exit;
        const char* message;
    } cases[] = {
        {"a format that is a number", R"({"format": 1, "categories": []})", dir / "out.lss", 1, "$.format"},
        {"an attempt start that is a number",
         R"({"format": "hingeknight-splits 1", "categories": [{"name": "Full run", "attemptCount": 1, "completedCount": 0,
             "segments": [], "attempts": [{"id": 1, "started": 5}]}]})",
         dir / "out.lss", 1, "$.categories[0].attempts[0].started: expected a string"},
        {"a FIFO as the output", "", fifo, 1, "it is a FIFO"},
        {"a link as the output", "", link, 0, "wrote the Full run splits"},
    };
    // Read before the loop, because the first case overwrites the stored splits.
    const std::string good = test::ReadBytes(splits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(splits, c.splitsText.empty() ? good : c.splitsText);
        ScopedLogCapture log;
        EXPECT_EQ(SpeedrunManager::ExportStoredSplits(settings, c.out), c.exit);
        int said = 0;
        // Counts the matching log lines, so the message must appear once: a missing one and a
        // repeated one both fail.
        for (const auto& [level, line] : log.lines()) said += line.find(c.message) != std::string::npos;
        EXPECT_EQ(said, 1) << (log.lines().empty() ? "" : log.lines().back().second);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The link has to survive with its target rewritten; replacing the link itself would leave the
    // old text in the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(test::ReadBytes(target).find("<Run"), std::string::npos);
}

// Parses the exported file with an independent XML reader and compares it with the values the run
// table leads to.
TEST_F(SplitFiles, LiveSplitFileReadsBack) {
    const SplitBook book = PlayTable();
    std::string error;
    ASSERT_TRUE(LssExport::Write(*book.FindCategory(SplitBook::kFullRun), dir / "run.lss", error)) << error;

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile((dir / "run.lss").c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* run = doc.FirstChildElement("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_STREQ(run->Attribute("version"), "1.7.0");
    ASSERT_NE(run->FirstChildElement("GameIcon"), nullptr);
    EXPECT_STREQ(run->FirstChildElement("GameName")->GetText(), "Hinge Knight");
    EXPECT_STREQ(run->FirstChildElement("CategoryName")->GetText(), "Full run");
    EXPECT_STREQ(run->FirstChildElement("Offset")->GetText(), "00:00:00.0000000");
    EXPECT_STREQ(run->FirstChildElement("AttemptCount")->GetText(), "6");
    int attempts = 0, timed = 0;
    for (auto* a = run->FirstChildElement("AttemptHistory")->FirstChildElement("Attempt"); a;
         a = a->NextSiblingElement("Attempt")) {
        // Ids must run 1, 2, 3 in file order; the increment also does the counting.
        EXPECT_EQ(a->IntAttribute("id"), ++attempts);
        EXPECT_STREQ(a->Attribute("started"), "12/24/2026 10:00:00");
        // The reset attempt is listed without a time, which gives five timed attempts out of six.
        if (a->FirstChildElement("GameTime")) ++timed;
    }
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(timed, 5);

    struct Want {
        const char* name;
        const char* pbGame;
        const char* pbReal;
        const char* goldGame;
        int history;
    };
    // Split times are cumulative and come from the second run (9, 23, 37), while golds are single
    // segment lengths from different runs: 8.5 and 13.9 from the reset one, 13.9 from the last.
    // Stage 3 has five history entries because the reset run did not reach its end.
    const Want want[] = {{"Stage 1", "00:00:09.0000000", "00:00:09.5000000", "00:00:08.5000000", 6},
                         {"Stage 2", "00:00:23.0000000", "00:00:23.5000000", "00:00:13.9000000", 6},
                         {"Stage 3", "00:00:37.0000000", "00:00:37.5000000", "00:00:13.9000000", 5}};
    const tinyxml2::XMLElement* seg = run->FirstChildElement("Segments")->FirstChildElement("Segment");
    for (const Want& w : want) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(seg, nullptr);
        EXPECT_STREQ(seg->FirstChildElement("Name")->GetText(), w.name);
        const tinyxml2::XMLElement* split = seg->FirstChildElement("SplitTimes")->FirstChildElement("SplitTime");
        EXPECT_STREQ(split->Attribute("name"), "Personal Best");
        EXPECT_STREQ(split->FirstChildElement("GameTime")->GetText(), w.pbGame);
        EXPECT_STREQ(split->FirstChildElement("RealTime")->GetText(), w.pbReal);
        EXPECT_STREQ(seg->FirstChildElement("BestSegmentTime")->FirstChildElement("GameTime")->GetText(), w.goldGame);
        int history = 0;
        for (auto* t = seg->FirstChildElement("SegmentHistory")->FirstChildElement("Time"); t; t = t->NextSiblingElement("Time"))
            ++history;
        EXPECT_EQ(history, w.history);
        seg = seg->NextSiblingElement("Segment");
    }
    // Stepping past the last expected segment must give null, which rules out extra segments.
    EXPECT_EQ(seg, nullptr);
}

}  // namespace
}  // namespace hk
