// The run timer's labels, the best time and the display options.

#include "game/flow/main.h"
#include "platform/log/log.h"
#include "game/flow/stage_manager.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

namespace hk {
namespace {

// Checks one Main component in a bare engine: the strings its timer builds, when a run counts as a
// best time, and how the display options pass to and from Settings(). Cases mostly set Main's
// fields by hand and call a single method; only the first-lap test steps frames to let the clock
// run. RestoreSettings is called again wherever a stored value has to be read back. The last test
// stands outside the fixture because it needs an engine with a settings file of its own.
class RunTimer : public ::testing::Test {
protected:
    RunTimer() : engine(test::FixedFrames(1.0 / 60.0)) {
        // Instance is static and outlasts the previous test's engine, so it is cleared before the
        // new Main is added.
        Main::Instance.reset();
        main = engine.CreateObject("main")->AddComponent<Main>();
    }
    // These statics feed GetPlaytime and GetLapCounter. Left set, they would put a lap number or a
    // practice mark into the next test's labels.
    ~RunTimer() override {
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
        StageManager::s_resetStage = 0;
    }
    // Holds the object that main points into, so main is valid only as long as the engine.
    Engine engine;
    Main* main;
};

TEST_F(RunTimer, TimeStringsRoundToWhatIsShownBeforeSplitting) {
    struct Case {
        float time;
        bool thousandths;
        const char* shown;
    };
    // With thousandths the whole time is rounded first and split afterwards: 119.9996 becomes
    // 120000 thousandths, so 2 minutes and nothing over. Splitting first would leave 59.9996
    // seconds to round up to 60. Minutes do not roll over into hours, so 3600 reads 60:00.
    const Case cases[] = {
        {0, false, "0:00"},          {0, true, "0:00.000"},
        {59.9f, false, "0:59"},      {59.9f, true, "0:59.900"},
        {65.3f, false, "1:05"},      {65.3f, true, "1:05.300"},
        {3600, false, "60:00"},      {3600, true, "60:00.000"},
        // Seconds that round up carry into the minutes, never show 60.
        {59.9996f, true, "1:00.000"}, {119.9996f, true, "2:00.000"},
        {59.9994f, true, "0:59.999"},
        // Whole seconds are cut, not rounded: the clock never reads a second it has not reached.
        {59.9996f, false, "0:59"},   {119.9996f, false, "1:59"},
        {120, false, "2:00"},        {754.25f, true, "12:34.250"},
    };
    for (const Case& c : cases) {
        main->_showMilliseconds = c.thousandths;
        EXPECT_EQ(main->GetTimeString(c.time), c.shown) << c.time << (c.thousandths ? " with" : " without")
                                                        << " thousandths";
    }
}

TEST_F(RunTimer, TheLabelDuringPlayAndOnTheCompletionScreen) {
    main->_playtime = 65.3f;
    main->_state = Main::GameState::Game;
    EXPECT_EQ(main->GetPlaytime(), "<size=100%>1:05</size>");
    EXPECT_EQ(main->GetLapCounter(), "") << "laps off";

    main->_showLapCounter = true;
    Main::_lapCount = 1;
    // _lapCount holds finished laps and the label shows the one being run, so 1 reads as Lap: 2.
    // The total is cut like the clock: 190.7 gives 190 seconds, 3:10.
    Main::_totalLapTime = 190.7f;
    EXPECT_EQ(main->GetPlaytime(), "<size=100%>1:05</size><pos=35%>Lap: 2 - Total: 3:10");
    // Both end states share one layout: smaller type, with the lap text on a line below instead of
    // at 35% of the width.
    for (Main::GameState s : {Main::GameState::Ending, Main::GameState::Complete}) {
        main->_state = s;
        EXPECT_EQ(main->GetPlaytime(), "<size=70%>1:05</size><br><size=40%>Lap: 2 - Total: 3:10");
    }

    main->_showLapCounter = false;
    main->_state = Main::GameState::Game;
    StageManager::s_resetStage = 2;
    EXPECT_EQ(main->GetPlaytime(), "<size=100%><color=#FFFF00>(3) 1:05</size>") << "practice from stage index 2";

    // Starts with a longer string than the one to be written, so an append or a partial overwrite
    // would show.
    std::string reused = "<size=70%>1:05</size><br><size=40%>Lap: 2 - Total: 3:10";
    StageManager::s_resetStage = 0;
    main->WritePlaytime(reused);
    EXPECT_EQ(reused, "<size=100%>1:05</size>") << "written over, nothing left of the longer text";
}

TEST_F(RunTimer, TheFirstRunIsLapOneWithItsOwnTimeAsTotal) {
    // The first frame restores the options; _showLapCounter set before it would be overwritten by
    // the stored or default value.
    engine.RunFrame();  // settings restored
    main->_showLapCounter = true;
    main->_state = Main::GameState::Game;
    // 125 frames of 1/60 s make about 2.08 s, which the label cuts to 0:02.
    engine.RunFrames(125);
    EXPECT_FLOAT_EQ(Main::_totalLapTime, main->_playtime);
    EXPECT_EQ(main->GetLapCounter(), "<pos=35%>Lap: 1 - Total: 0:02");
    main->CompleteGame();
    // The state is put back to Game so that the label is read in its in-play form.
    main->_state = Main::GameState::Game;
    EXPECT_EQ(main->GetLapCounter(), "<pos=35%>Lap: 2 - Total: 0:02") << "the total goes on into the next lap";
}

// A _bestTime of 0 stands for no record. Otherwise a run must be strictly faster: after 200, both
// 200 and 250 are refused and 199.5 is taken.
TEST_F(RunTimer, BestTimeRules) {
    EXPECT_EQ(main->GetBestTime(), "No record");
    main->_playtime = 200;
    EXPECT_TRUE(main->SaveBestTime()) << "the first run is always a record";
    EXPECT_FLOAT_EQ(Settings().GetFloat(Main::BEST_TIME_VALUE_KEY), 200);
    EXPECT_EQ(main->GetBestTime(), "3:20");
    EXPECT_FALSE(main->SaveBestTime()) << "a tie is no record";
    main->_playtime = 250;
    EXPECT_FALSE(main->SaveBestTime());
    main->_playtime = 199.5f;
    EXPECT_TRUE(main->SaveBestTime());
    EXPECT_FLOAT_EQ(main->_bestTime, 199.5f);
}

// A stored best time no run could have set is no record: NaN or infinity used to reach the
// timer's rounding, and a negative one counted as none only by luck.
TEST_F(RunTimer, AStoredBestTimeOutOfRangeIsNoRecord) {
    // 3e9 is finite and positive but above the largest 32-bit int, so it tests an upper bound as
    // well as the NaN, infinity and sign checks.
    for (const float stored : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f,
                               3e9f}) {
        SCOPED_TRACE(stored);
        Settings().SetFloat(Main::BEST_TIME_VALUE_KEY, stored);
        // A new capture for each value, so the count of 1 means one warning per restore.
        ScopedLogCapture log;
        main->RestoreSettings();
        EXPECT_EQ(main->_bestTime, 0);
        EXPECT_EQ(main->GetBestTime(), "No record");
        EXPECT_EQ(log.Count(LogLevel::Warning, "BestTimeValue"), 1);
        main->_playtime = 200;
        EXPECT_TRUE(main->SaveBestTime()) << "the next run is the record";
        // Drops the 200 just recorded, so the next stored value starts from no record.
        main->_bestTime = 0;
    }
    Settings().SetFloat(Main::BEST_TIME_VALUE_KEY, 3599.5f);
    main->RestoreSettings();
    EXPECT_FLOAT_EQ(main->_bestTime, 3599.5f);
}

// CompleteGame has to stop at the limit, while the label still adds one for the lap being run.
// That sum, 2147483648, does not fit an int and needs a wider type.
TEST_F(RunTimer, TheLapCountStopsAtTheLargestInt) {
    Main::_lapCount = 2147483647;
    main->_showLapCounter = true;
    main->CompleteGame();
    EXPECT_EQ(Main::_lapCount, 2147483647) << "not wrapped to a negative count";
    EXPECT_NE(main->GetLapCounter().find("Lap: 2147483648"), std::string::npos) << main->GetLapCounter();
}

TEST_F(RunTimer, OptionsAreStoredAndReadBackOnlyWhenExactlyOne) {
    main->SaveShowMilliseconds(true);
    main->SaveShowLaps(true);
    main->SaveShowBestTimeSetting(false);
    EXPECT_EQ(Settings().GetInt(Main::MILLISECONDS_KEY), 1);
    EXPECT_EQ(Settings().GetInt(Main::LAP_COUNTER_KEY), 1);
    // The default of 7 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings().GetInt(Main::BEST_TIME_SETTING_KEY, 7), 0);

    Settings().SetInt(Main::MILLISECONDS_KEY, 2);
    main->RestoreSettings();
    EXPECT_FALSE(main->_showMilliseconds) << "2 is not on";
    EXPECT_TRUE(main->_showLapCounter);
    EXPECT_FALSE(main->_showBestTime);

    Settings().DeleteAll();
    main->RestoreSettings();
    EXPECT_FALSE(main->_showMilliseconds);
    EXPECT_FALSE(main->_showLapCounter);
    EXPECT_TRUE(main->_showBestTime) << "shown unless switched off";
    EXPECT_EQ(main->_bestTime, 0);
}

TEST_F(RunTimer, ResetPlayerPrefsErasesEverySettingButKeepsTheOptionsInMemory) {
    main->SaveShowMilliseconds(true);
    // A key that Main's options do not use, to show that the whole store is emptied.
    Settings().SetInt("MoveLeft", 120);
    main->_playtime = 80;
    main->SaveBestTime();
    main->ResetPlayerPrefs();
    EXPECT_EQ(main->_bestTime, 0);
    EXPECT_FALSE(Settings().HasKey("MoveLeft"));
    EXPECT_FALSE(Settings().HasKey(Main::BEST_TIME_VALUE_KEY));
    // Still on although its key is gone; only a later RestoreSettings would turn it off.
    EXPECT_TRUE(main->_showMilliseconds);
}

TEST(RunTimerFile, TheRecordIsWrittenToTheSettingsFileAtOnce) {
    const auto dir = std::filesystem::temp_directory_path() / "hk_run_timer_test";
    // A failed ASSERT below returns before the final clean-up, so a record left by such a run is
    // removed here; it could make 95.5 no record.
    std::filesystem::remove_all(dir);
    EngineConfig config = test::FixedFrames(1.0 / 60.0);
    config.settingsFile = dir / "settings.cfg";
    {
        Engine engine(config);
        Main::Instance.reset();
        Main* main = engine.CreateObject("main")->AddComponent<Main>();
        main->_playtime = 95.5f;
        ASSERT_TRUE(main->SaveBestTime());
        // Read while the engine is still alive, so the value cannot come from a save made at
        // shutdown.
        SettingsStore onDisk(config.settingsFile);  // what another program would read now
        EXPECT_FLOAT_EQ(onDisk.GetFloat(Main::BEST_TIME_VALUE_KEY), 95.5f);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hk
