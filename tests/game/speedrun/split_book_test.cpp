// Split and gold bookkeeping over a table of runs, the stored book, and the LiveSplit file read
// back with an XML reader.

#include "game/speedrun/lss_export.h"
#include "game/speedrun/split_book.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <fstream>
#include <random>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;
using C = SplitColor;

// Checks the split book and its two file forms against one table of six runs. A RunRow gives a
// run's split times and the colours, golds and personal best expected after it. The rows share a
// single book, so their order matters: a changed or inserted row alters what the later ones must
// expect. TableOfRuns plays the table with a check after each split and run, while PlayTable plays
// it unchecked to give the file tests a filled book. Those tests expect figures that follow from
// the table and must change with it.
struct RunRow {
    const char* what;
    std::vector<double> splits;  // game seconds; real time is half a second more
    bool finish;
    std::vector<C> colors;
    bool newBest;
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

SplitBook PlayTable() {
    SplitBook book;
    for (const RunRow& run : kRuns) {
        book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 10:00:00");
        // Real time is set half a second above game time, so a mix-up of the two clocks shows in
        // the results.
        for (size_t i = 0; i < run.splits.size(); ++i) book.Split(i, {run.splits[i], run.splits[i] + 0.5});
        if (run.finish) book.Finish("12/24/2026 10:01:00");
        else book.Reset("12/24/2026 10:00:30");
    }
    return book;
}

TEST(SplitBook, TableOfRuns) {
    SplitBook book;
    int completed = 0;
    for (const RunRow& run : kRuns) {
        SCOPED_TRACE(run.what);
        book.StartRun(SplitBook::kFullRun, {"Stage 1", "Stage 2", "Stage 3"}, "12/24/2026 10:00:00");
        for (size_t i = 0; i < run.splits.size(); ++i) {
            const RunSplit* split = book.Split(i, {run.splits[i], run.splits[i] + 0.5});
            ASSERT_NE(split, nullptr);
            // Row three splits at 8.8, 22.9 and 37.5 against a best of 9, 23 and 37. The first is
            // a gold; the second leads by 0.1 after leading by 0.2, so ahead but losing; the third
            // is 0.5 behind. A gold shows even when the run is behind, as in the last row, but on
            // the final split a new personal best takes its place.
            EXPECT_EQ(split->color, run.colors[i]) << "split " << i;
        }
        // Stays false for a reset run, which can improve golds but not the personal best.
        bool newBest = false;
        if (run.finish) {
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
            // A segment is the difference of two splits, so the half second cancels out after the
            // first: 25.5 - 10.5 is 15, the same as 25 - 10.
            EXPECT_NEAR(c.segments[i].bestSegment->real, run.bestSegments[i] + (i == 0 ? 0.5 : 0), 1e-9) << "gold " << i;
        }
        EXPECT_NEAR(*c.PersonalBestTime(), run.personalBest, 1e-9);
        // The sum takes golds from different runs: after the last row it is 8.5 + 13.9 + 13.9 =
        // 36.3, below the best real run of 37 game seconds.
        EXPECT_NEAR(*c.SumOfBest(), run.bestSegments[0] + run.bestSegments[1] + run.bestSegments[2], 1e-9);
        EXPECT_EQ(c.completedCount, completed);
    }
    const SplitCategory& c = *book.FindCategory(SplitBook::kFullRun);
    EXPECT_EQ(c.attemptCount, static_cast<int>(kRuns.size()));
    ASSERT_EQ(c.attempts.size(), kRuns.size());
    EXPECT_FALSE(c.attempts[3].time) << "the reset attempt has no time";
    EXPECT_EQ(c.segments[2].history.size(), kRuns.size() - 1) << "the reset run never timed its last segment";
}

TEST(SplitBook, CategoriesSkippedSplitsAndDeltas) {
    SplitBook book;
    // The category takes a stage index from 0, so 1 reads as stage 2. Split indices count within
    // the run's own list, where 1 is "Stage 3".
    book.StartRun(SplitBook::CategoryName(1), {"Stage 2", "Stage 3"}, "");
    EXPECT_EQ(book.runCategory(), "Practice from stage 2");
    // A skipped split leaves the next segment untimed: no gold from it.
    const RunSplit* last = book.Split(1, {30, 31});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->color, C::PersonalBest);
    EXPECT_EQ(book.Split(0, {10, 10}), nullptr) << "a split behind the last one is ignored";
    EXPECT_TRUE(book.Finish(""));
    // With no time for the split before it, the segment's length is unknown. The 30 s is kept as a
    // split time but must not become a gold.
    EXPECT_FALSE(book.FindCategory(SplitBook::CategoryName(1))->segments[1].bestSegment);
    EXPECT_EQ(book.FindCategory(SplitBook::kFullRun), nullptr) << "practice never touches the full run";

    EXPECT_EQ(PanelDelta(-1.24), "-1.2");
    // Deltas always carry a sign and are rounded, not cut, to a tenth, so 0.05 becomes +0.1.
    EXPECT_EQ(PanelDelta(0.05), "+0.1");
    EXPECT_EQ(PanelDelta(-62.3), "-1:02.3");
    EXPECT_EQ(PanelTime(65.3), "1:05.3");
    EXPECT_EQ(PanelTime(3725.31), "1:02:05.3");
    // Seven decimals with hours always written, unlike the panel's short form.
    EXPECT_EQ(LssTime(83.4560001), "00:01:23.4560001");
    EXPECT_EQ(LssTime(3600 + 5.5), "01:00:05.5000000");
}

class SplitFiles : public ::testing::Test {
protected:
    SplitFiles() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_splits_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        // Created here because the tests open files in it directly.
        fs::create_directories(dir);
    }
    ~SplitFiles() override {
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
    EXPECT_EQ(back.ToJson(), book.ToJson());

    nlohmann::ordered_json damaged = book.ToJson();
    // A string where a number belongs. The error must name the object that holds the bad value as
    // well as the file.
    damaged["categories"][0]["segments"][2]["bestSegment"]["game"] = "14";
    std::ofstream(dir / "bad.json") << damaged.dump();
    EXPECT_FALSE(back.Load(dir / "bad.json", error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("$.categories[0].segments[2].bestSegment"), std::string::npos) << error;
    // The book still held the six runs from the load before, so this shows that a failed load
    // empties it rather than leaving old data.
    EXPECT_TRUE(back.categories().empty());
    EXPECT_TRUE(back.Load(dir / "missing.json", error)) << "no file yet is an empty book";
}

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
        EXPECT_EQ(a->IntAttribute("id"), ++attempts);
        EXPECT_STREQ(a->Attribute("started"), "12/24/2026 10:00:00");
        // The reset run is listed but has no game time, hence six attempts and five times.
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
    // The personal best is row two, since the later tie at 37 does not replace it. The golds come
    // from elsewhere: 8.5 and 22.4 - 8.5 = 13.9 from the reset run, and 37.4 - 23.5 = 13.9 from
    // the last. The reset run never reached stage 3, so its history is one shorter.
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
    // After three steps no sibling may be left, so the file has exactly three segments.
    EXPECT_EQ(seg, nullptr);
}

}  // namespace
}  // namespace hk
