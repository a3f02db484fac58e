// The completion screen: what it shows, what it saves and when it lets a press restart.

#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/flow/win_ui.h"
#include "game/ui/base_screen_ui.h"
#include "game/ui/confetti_burst.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "platform/tween/tween_service.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Builds the completion screen by hand, with a Main and an input service but no level. A test
// calls Finish to set the outcome of the run and bring the screen on, then reads the labels, the
// stored best time and the state of Main. The lap figures and the practice stage are static, so
// the destructor clears them for the next test.
class Completion : public ::testing::Test {
protected:
    Completion() : engine(test::FixedFrames(1.0 / 60.0)) {
        Main::Instance.reset();
        Main::_lapCount = 0;
        input = engine.AddService(std::make_unique<InputService>(engine));
        main = engine.CreateObject("main")->AddComponent<Main>();
        engine.RunFrame();  // settings restored
        screen = engine.CreateObject("completion screen");
        // The screen is switched off before WinUI is added, so its start waits until Finish
        // activates it, with the labels wired and the times known.
        screen->SetActive(false);
        win = screen->AddComponent<WinUI>();
        win->_headerScreen = Panel("header", {0, 1, 0});
        win->_footerScreen = Panel("footer", {0, -1, 0});
        win->_completionText = Label("completion", "The dragon is beaten!", &win->_headerScreen->transform());
        win->_playtimeText = Label("time", "Time {0}");
        win->_bestTimeText = Label("best", "Best {0}");
        win->_restartText = Label("restart", "Click to run again");
        // The prompt must start hidden, because its appearance is what tells the player that a
        // press now restarts.
        win->_restartText->_visibleOnAwake = false;
        win->_congratsTexts = {Label("congrats", "Congratulations!")};
        GameObject* confettiGo = engine.CreateObject("confetti", &screen->transform());
        win->_confetti = confettiGo->AddComponent<ConfettiBurst>();
    }
    ~Completion() override {
        StageManager::s_resetStage = 0;
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
    }

    BaseScreenUI* Panel(const char* name, Vec3 out) {
        auto* p = engine.CreateObject(name, &screen->transform())->AddComponent<BaseScreenUI>();
        p->_outPos = out;
        return p;
    }
    TextUI* Label(const char* name, const char* text, Transform* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent ? parent : &screen->transform());
        // The TextLabel goes on before the TextUI, which has to find it by itself: nothing here
        // assigns its _text.
        go->AddComponent<TextLabel>(text);
        return go->AddComponent<TextUI>();
    }
    /// The run ends after `seconds` with `best` on record; the screen comes on as under the fade.
    void Finish(float seconds, float best) {
        // The old record goes into both Main and the store. The tests read the store afterwards,
        // so a value left there by an earlier test would blur whether this run was saved.
        main->_bestTime = best;
        Settings().SetFloat(Main::BEST_TIME_VALUE_KEY, best);
        main->_playtime = seconds;
        main->_state = Main::GameState::Ending;
        screen->SetActive(true);
        engine.RunFrame();
    }
    static std::string Shown(const Ref<TextUI>& t) { return t->_text->text(); }
    // A celebration is recognised by the completion text having been replaced with the new-record
    // text.
    bool Celebrating() const { return Shown(win->_completionText) == WinUI::NEW_BEST_TIME_TEXT; }

    Engine engine;
    InputService* input;
    Main* main;
    GameObject* screen;
    WinUI* win;
};

TEST_F(Completion, TheFirstRunIsSavedButNotCelebrated) {
    // A best time of 0 means that there is none yet, so the label says so and nothing counts as
    // beaten, though the time is saved. 205 seconds are 3 * 60 + 25, shown as 3:25.
    Finish(205, 0);
    EXPECT_EQ(Shown(win->_playtimeText), "Time <size=70%>3:25</size>");
    EXPECT_TRUE(win->_bestTimeText->gameObject().activeSelf());
    EXPECT_EQ(Shown(win->_bestTimeText), "Best No record");
    EXPECT_FLOAT_EQ(Settings().GetFloat(Main::BEST_TIME_VALUE_KEY), 205);
    EXPECT_FALSE(Celebrating());
    EXPECT_EQ(win->_confetti->liveCount(), 0);
}

TEST_F(Completion, ATieIsNoRecord) {
    // Only a strictly shorter time is a record; an equal one changes nothing.
    Finish(100, 100);
    EXPECT_EQ(Shown(win->_bestTimeText), "Best 1:40");
    EXPECT_FALSE(Celebrating());
    EXPECT_FALSE(win->newRecord());
}

TEST_F(Completion, ABeatenRecordIsSavedAndCelebrated) {
    Finish(90, 100);
    EXPECT_EQ(Shown(win->_bestTimeText), "Best 1:40") << "the record as it stood before this run";
    EXPECT_FLOAT_EQ(Settings().GetFloat(Main::BEST_TIME_VALUE_KEY), 90);
    EXPECT_TRUE(Celebrating());
    const Color c = win->_completionText->_text->color();
    EXPECT_FLOAT_EQ(c.g, 0.92156863f);
    EXPECT_FLOAT_EQ(c.b, 0.015686275f);
    EXPECT_GT(win->_confetti->liveCount(), 0) << "confetti flies";
    // It rocks from -2.5 degrees towards 5 and back, for as long as the screen stays.
    float lo = 1e9f, hi = -1e9f;
    // 90 frames at 1/60 s are 1.5 seconds, long enough for the swing to come near both of its
    // ends.
    for (int i = 0; i < 90; ++i) {
        engine.RunFrame();
        float z = win->_completionText->transform().localEulerAngles().z;
        // Angles read back in the range 0 to 360, so a tilt of -2.5 arrives as 357.5. Without the
        // shift it would count as the highest angle, and the low end would never be seen.
        if (z > 180) z -= 360;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    EXPECT_LT(lo, -2.0f);
    EXPECT_GT(hi, 4.5f);
}

TEST_F(Completion, WithTheBestTimeHiddenARecordIsStillSavedAndCelebrated) {
    // The setting hides the label only; the comparison with the old record and the saving still
    // take place.
    main->SaveShowBestTimeSetting(false);
    Finish(90, 100);
    EXPECT_FALSE(win->_bestTimeText->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Settings().GetFloat(Main::BEST_TIME_VALUE_KEY), 90);
    EXPECT_TRUE(Celebrating());
}

TEST_F(Completion, APracticeRunNeitherShowsNorSavesNorCelebrates) {
    // A reset stage above 0 makes this a practice run, so 90 seconds do not replace the stored
    // 100. The stage is shown counted from one, which turns index 2 into (3).
    StageManager::s_resetStage = 2;
    Finish(90, 100);
    EXPECT_FALSE(win->_bestTimeText->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Settings().GetFloat(Main::BEST_TIME_VALUE_KEY), 100);
    EXPECT_FALSE(Celebrating());
    EXPECT_EQ(Shown(win->_playtimeText), "Time <size=70%><color=#FFFF00>(3) 1:30</size>");
}

TEST_F(Completion, PanelsSlideInTheCongratulationFadesAndThePromptLetsAPressRestart) {
    Finish(205, 0);
    EXPECT_TRUE(win->_headerScreen->gameObject().activeSelf());
    EXPECT_TRUE(Tweens().IsTweening(win->_headerScreen->gameObject())) << "sliding in";
    EXPECT_FALSE(win->_restartText->gameObject().activeSelf());
    // 305 frames are about 5.08 seconds, just past the end of the fade.
    engine.RunFrames(60 * 5 + 5);
    EXPECT_FALSE(win->_congratsTexts[0]->gameObject().activeSelf()) << "3 s, then a 2 s fade";

    // The pointer is released again after the frame, so that the later press counts as a new one.
    input->Inject(InputEvent::PointerDown(0));
    engine.RunFrame();
    input->Inject(InputEvent::PointerUp(0));
    EXPECT_EQ(main->_state, Main::GameState::Ending) << "a press before the prompt does nothing";

    // Brings the screen to about 11 seconds in all. By then the prompt is up, Main has moved from
    // Ending to Complete and the lap is counted, so the same press that was ignored before now
    // restarts.
    engine.RunFrames(60 * 6);
    EXPECT_TRUE(win->_restartText->gameObject().activeSelf());
    EXPECT_EQ(main->_state, Main::GameState::Complete);
    EXPECT_EQ(Main::_lapCount, 1);
    input->Inject(InputEvent::PointerDown(0));
    engine.RunFrame();
    EXPECT_EQ(main->_state, Main::GameState::Restarting);
}

}  // namespace
}  // namespace hk
