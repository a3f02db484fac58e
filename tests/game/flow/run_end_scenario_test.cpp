// A whole run played headless from the real level data up to its end, and what of it survives
// the program: the record, the achievements, the run report.

#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/win_ui.h"
#include "game/game_types.h"
#include "game/ui/achievement_toast_ui.h"
#include "game/ui/text_ui.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "platform/storefront/local_achievement_store.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <random>

#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Boots the real game headless in a throwaway settings folder, ends runs by calling EndGame, and
// checks the completion screen, the saved files, the run report and the toasts. PlayARun owns one
// AppSession per call and copies texts and flags into the fixture, because the screen's objects do
// not outlive the restart it ends with. Two things carry over between sessions: the files in the
// folder, and the static lap counts and unlocked names. A test that plays a second program
// therefore clears statics by hand, leaving the files as the memory under test.
AppOptions Headless(const fs::path& settingsDir) {
    AppOptions options;
    options.headless = true;
    options.settingsDir = settingsDir.string();
    options.assetsDir = HK_ASSET_ROOT;
    return options;
}

GameHooks Hooks() {
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    hooks.report = AddRunReport;
    return hooks;
}

class RunToTheEnd : public ::testing::Test {
protected:
    RunToTheEnd() {
        // The process id and a random number keep test processes that run side by side out of each
        // other's files. Only the name is chosen here; the folder is not created yet.
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_run_end_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    }
    ~RunToTheEnd() override {
        // With an error code, remove_all reports a failure instead of throwing out of the
        // destructor. The statics below would otherwise leak laps and unlocks into the next test
        // in this process.
        std::error_code ec;
        fs::remove_all(dir, ec);
        AchievementManager::s_unlockedNames.clear();
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
    }

    /// One program: boot, leave the title, play `seconds`, end the run and let the completion
    /// screen come up. `shots` names the pictures saved when $HK_SCENARIO_SHOTS is set.
    void PlayARun(double seconds, const std::string& shots) {
        AppSession session;
        std::string error;
        ASSERT_TRUE(session.Start(Headless(dir), Hooks(), error) && session.LoadFirstScene(error)) << error;
        Engine& engine = session.engine();
        engine.RunFrames(75);
        session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
        // One frame runs between key down and key up, so the game gets a frame with the key held.
        engine.RunFrame();
        session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
        // At 60 frames a second, 5 seconds of play is 300 frames.
        engine.RunFrames(static_cast<int>(seconds * 60));
        Main* main = Main::Instance.get();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->_state, Main::GameState::Game);
        Shot(session, shots + "_hud");
        main->EndGame();  // what the last stage's dragon does
        engine.RunFrames(60 + 45);  // covered after 1 s, then half uncovered
        ASSERT_TRUE(main->_winScreen && main->_winScreen->activeSelf()) << "the completion screen is on";
        win = main->_winScreen->GetComponent<WinUI>();
        ASSERT_NE(win, nullptr);
        Shot(session, shots + "_screen");
        engine.RunFrames(20);
        // Texts are copied as strings while the screen still exists; the restart further down
        // replaces the game they belong to.
        playtimeText = win->_playtimeText->_text->text();
        bestText = win->_bestTimeText->_text->text();
        completionText = win->_completionText->_text->text();
        newRecord = win->newRecord();
        AchievementToastUI* toast = AchievementManager::Instance->_toast.get();
        ASSERT_NE(toast, nullptr);
        toastShown = toast->gameObject().activeSelf();
        toastTitle = toast->_titleText->gameObject().GetComponent<TextLabel>()->text();
        engine.RunFrames(60 * 10);  // 11 s after the screen came on
        EXPECT_EQ(main->_state, Main::GameState::Complete) << "the prompt has come";
        // Taken before the click, while the ended run is still the current one. The pointer is
        // then dropped because the screen goes with the old game.
        report = RunReport(engine, Hooks());
        win = nullptr;

        // A click restarts the game under a fade, the laps kept.
        Ref<Main> ended(main);
        session.input().Inject(InputEvent::PointerDown(0));
        engine.RunFrame();
        session.input().Inject(InputEvent::PointerUp(0));
        // Two seconds leave time for the fade and for the new scene to come up under it.
        engine.RunFrames(120);
        EXPECT_FALSE(ended) << "the old game is gone";
        ASSERT_NE(Main::Instance.get(), nullptr);
        EXPECT_EQ(Main::Instance->_state, Main::GameState::Loading);
        // The lap count is static, so it should outlive the Main that counted it.
        lapsAfterRestart = Main::_lapCount;
    }

    /// Boots the game in `session` and leaves the title with a key, as a player does.
    void StartPlaying(AppSession& session) {
        std::string error;
        ASSERT_TRUE(session.Start(Headless(dir), Hooks(), error) && session.LoadFirstScene(error)) << error;
        session.engine().RunFrames(75);
        session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
        session.engine().RunFrame();
        session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    }

    static void Shot(AppSession& session, const std::string& name) {
        const char* out = std::getenv("HK_SCENARIO_SHOTS");
        // Unset or empty means no pictures, and then no extra frame is run either.
        if (!out || !*out) return;
        fs::create_directories(out);
        // Requests the coming frame's number, then runs that frame so the picture is taken before
        // returning. With pictures on, each shot thus lengthens the run by one frame, about 0.017
        // s.
        session.render().screenshots().Request(session.engine().clock().frameCount + 1, (fs::path(out) / (name + ".png")).string());
        session.engine().RunFrame();
    }

    fs::path dir;
    WinUI* win = nullptr;
    std::string playtimeText, bestText, completionText, toastTitle;
    bool newRecord = false, toastShown = false;
    // Stays at -1 if PlayARun stops at a failed assertion before the restart, which cannot be
    // mistaken for a real count.
    int lapsAfterRestart = -1;
    nlohmann::ordered_json report;
};

TEST_F(RunToTheEnd, TheRecordAndTheAchievementsSurviveTheProgram) {
    PlayARun(5, "first_run");
    EXPECT_EQ(playtimeText, "<size=45%>Your time</size><br><size=70%>0:05</size>");
    // The best time on the screen is the one held before this run, so a first run shows none even
    // though it sets the record.
    EXPECT_EQ(bestText, "Best time  No record");
    EXPECT_FALSE(newRecord) << "nothing to beat yet";
    EXPECT_EQ(completionText, "The dragon is beaten!");
    EXPECT_TRUE(toastShown);
    EXPECT_EQ(toastTitle, "Under Ten") << "the title from the level data";
    EXPECT_TRUE(report["runEnded"].get<bool>());
    EXPECT_EQ(report["laps"].get<int>(), 1);
    EXPECT_EQ(lapsAfterRestart, 1);
    const float first = report["runTime"].get<float>();
    // The tolerance of 0.05 s is three frames, room for the key frame and an optional picture.
    EXPECT_NEAR(first, 5.0f, 0.05f);

    // Fresh stores read the files after the session has closed, so a value held only in memory
    // would fail here.
    SettingsStore settings(dir / "settings.cfg");
    EXPECT_FLOAT_EQ(settings.GetFloat(Main::BEST_TIME_VALUE_KEY), first) << "the record is on disk";
    LocalAchievementStore stored(dir / "achievements.cfg");
    EXPECT_EQ(stored.unlocked().size(), 5u) << "every time achievement of a 5 s run";

    // Without this the second run would still know its unlocks and laps from the static fields,
    // and the files would not be tested.
    AchievementManager::s_unlockedNames.clear();
    Main::_lapCount = 0;
    PlayARun(3, "record_run");  // a new program: only the files remember
    // Still the first run's 0:05, not the new 0:03: the screen shows the record that was beaten.
    EXPECT_EQ(bestText, "Best time  0:05");
    EXPECT_TRUE(newRecord);
    EXPECT_EQ(completionText, WinUI::NEW_BEST_TIME_TEXT);
    EXPECT_FALSE(toastShown) << "nothing new to announce";
    // Five unlocks are on disk, yet the list is empty: earning a stored achievement again does not
    // report it as new.
    EXPECT_TRUE(report["achievements"].empty());
    EXPECT_LT(SettingsStore(dir / "settings.cfg").GetFloat(Main::BEST_TIME_VALUE_KEY), first);
}

TEST_F(RunToTheEnd, TheRunReportIsWrittenAtExitAndParses) {
    const fs::path file = dir / "report.json";
    // Nothing has made the folder yet, and the report is to be written straight into it.
    fs::create_directories(dir);
    AppOptions options = Headless(dir);
    options.frames = 150;
    options.reportFile = file.string();
    ASSERT_EQ(RunApp(options, Hooks()), 0);
    std::ifstream in(file);
    const nlohmann::json r = nlohmann::json::parse(in);
    for (const char* key : {"frames", "gameTime", "state", "runTime", "bestTime", "activeStage", "practice",
                            "swordForm", "knight", "runEnded", "laps", "totalLapTime", "achievements", "physicsHash"})
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_EQ(r["frames"].get<int>(), 150);
    // 150 frames at 60 a second is 2.5 s. No input is sent, so the game is still on its title.
    EXPECT_NEAR(r["gameTime"].get<double>(), 2.5, 1e-6);
    EXPECT_EQ(r["state"], "Title");
    EXPECT_EQ(r["activeStage"], 0);
    EXPECT_EQ(r["swordForm"], 0);
    EXPECT_EQ(r["knight"].size(), 2u);
    EXPECT_FALSE(r["runEnded"].get<bool>());
    EXPECT_EQ(r["physicsHash"].get<std::string>().size(), 16u);

    // The same run gives the same physics.
    const fs::path again = dir / "again.json";
    options.reportFile = again.string();
    ASSERT_EQ(RunApp(options, Hooks()), 0);
    std::ifstream in2(again);
    // Only the report's path differs between the two runs, so equal hashes show the simulation
    // repeats itself exactly.
    EXPECT_EQ(nlohmann::json::parse(in2)["physicsHash"], r["physicsHash"]);

    options.reportFile = (dir / "no such folder" / "r.json").string();
    EXPECT_EQ(RunApp(options, Hooks()), 1) << "a report that cannot be written fails the run";
}

TEST_F(RunToTheEnd, AnUnlockDuringPlaySlidesAToastInOverTheHud) {
    AppSession session;
    StartPlaying(session);
    // A failed ASSERT inside StartPlaying leaves only that helper, so the test has to stop itself
    // before using a session that did not start.
    ASSERT_FALSE(HasFatalFailure());
    Engine& engine = session.engine();
    engine.RunFrames(30);
    ASSERT_NE(AchievementManager::Instance.get(), nullptr);
    AchievementManager::Instance->UnlockAchievement(AchievementId::EXTRA_DRAGON_HEAD);
    AchievementToastUI* toast = AchievementManager::Instance->_toast.get();
    // Half a second lets the toast slide in before it is looked at.
    engine.RunFrames(30);
    Shot(session, "toast_in_play");
    EXPECT_TRUE(toast->gameObject().activeInHierarchy());
    EXPECT_EQ(toast->_titleText->gameObject().GetComponent<TextLabel>()->text(), "Head Start");
    EXPECT_EQ(toast->_descriptionText->gameObject().GetComponent<TextLabel>()->text(), "Stand on the dragon's head.");
    engine.RunFrames(60 * 5);
    EXPECT_FALSE(toast->gameObject().activeSelf()) << "gone again after a few seconds";
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Game) << "play goes on";
}

// The completion screen with the fast-run unlocks coming one after another: no toast covers the
// header, the footer or the card that holds the time, and the card's words stay on it, over
// the knight and the dragon behind.
TEST_F(RunToTheEnd, TheCompletionScreensWordsAndToastsNeverCoverEachOther) {
    AppSession session;
    StartPlaying(session);
    ASSERT_FALSE(HasFatalFailure());
    Engine& engine = session.engine();
    engine.RunFrames(60);
    Main::Instance->EndGame();  // five fast-run unlocks at once
    engine.RunFrames(60 + 45);
    GameObject* screen = Main::Instance->_winScreen.get();
    ASSERT_TRUE(screen && screen->activeSelf());
    // Walks the screen's tree with an explicit stack, starting at the screen itself. A missing
    // name records a failure but returns the screen, so callers can dereference the result without
    // a null check.
    const auto named = [&](const std::string& name) -> GameObject* {
        std::vector<Transform*> todo{&screen->transform()};
        while (!todo.empty()) {
            Transform* t = todo.back();
            todo.pop_back();
            if (t->gameObject().name() == name) return &t->gameObject();
            for (Transform* c : t->children()) todo.push_back(c);
        }
        ADD_FAILURE() << "no " << name << " on the completion screen";
        return screen;
    };
    AchievementToastUI* toast = AchievementManager::Instance->_toast.get();
    const Rect view = session.render().viewport();
    // Maps an object through the canvas above it into the output's coordinates, so the toast and
    // the screen's parts can be compared even if they sit on different canvases. The object needs
    // a Canvas among its parents.
    const auto rectOf = [&](const GameObject& go) {
        return go.GetComponentInParent<Canvas>()->OutputRect(view, go);
    };
    // Two rectangles are apart if they are separated along either axis. One unit of overlap is
    // forgiven for rounding: an edge at 100 against one starting at 99.5 passes, since 100 <=
    // 100.5.
    const auto apart = [](const Rect& a, const Rect& b) {
        return a.xMax() <= b.x + 1 || b.xMax() <= a.x + 1 || a.yMax() <= b.y + 1 || b.yMax() <= a.y + 1;
    };
    // The same one unit of slack, here letting a word stick out slightly on each side.
    const auto inside = [](const Rect& in, const Rect& out) {
        return in.x >= out.x - 1 && in.y >= out.y - 1 && in.xMax() <= out.xMax() + 1 && in.yMax() <= out.yMax() + 1;
    };
    const Rect card = rectOf(*named("Card"));
    for (const char* word : {"Trophy", "Congratulations", "Run time", "Best time"})
        EXPECT_TRUE(inside(rectOf(*named(word)), card)) << word << " stays on the card";
    int seen = 0;
    // Covers 20 seconds in 120 samples, ten frames apart, and skips those where no toast is up.
    // The toast's rectangle is taken anew each time because it moves.
    for (int frame = 0; frame < 60 * 20; frame += 10) {
        engine.RunFrames(10);
        if (!toast->gameObject().activeInHierarchy()) continue;
        ++seen;
        const Rect t = rectOf(toast->gameObject());  // sliding in and out too
        for (const char* part : {"Card", "Header", "Footer"})
            EXPECT_TRUE(apart(t, rectOf(*named(part)))) << "the toast covers the " << part << " at " << frame;
    }
    // Keeps the loop from passing with nothing checked. More than 60 samples of ten frames is over
    // 10 seconds of toasts, longer than the few seconds a single one stays.
    EXPECT_GT(seen, 60) << "the unlocks came one by one";
}

}  // namespace
}  // namespace hk
