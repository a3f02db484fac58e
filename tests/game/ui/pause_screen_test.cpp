// The pause and settings screen in the whole game, booted headless from the real level data and
// driven by scripted keyboard, pointer and controller input.

#include "game/audio/audio_manager.h"
#include "game/audio/volume_curve.h"
#include "game/camera/camera_controller.h"
#include "game/characters/tutorial_prompts.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_controller.h"
#include "game/game_types.h"
#include "game/ui/achievement_list_ui.h"
#include "game/ui/display_settings.h"
#include "game/ui/menu_navigator.h"
#include "game/ui/pause_button_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "platform/core/time.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "platform/storefront/achievement_service.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_event_system.h"
#include "support/booted_game.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace hk {
namespace {

TEST(PauseScreenNames, KeyNamesDropAlphaAndArrow) {
    // Alpha0 loses its prefix and LeftArrow its suffix. Keypad0, Mouse1 and JoystickButton0 hold
    // neither word and come through unchanged, as Space does.
    const std::pair<KeyCode, const char*> cases[] = {
        {KeyCode::Alpha0, "0"},       {KeyCode::LeftArrow, "Left"},  {KeyCode::UpArrow, "Up"},
        {KeyCode::Space, "Space"},    {KeyCode::Keypad0, "Keypad0"}, {KeyCode::Mouse1, "Mouse1"},
        {KeyCode::JoystickButton0, "JoystickButton0"}};
    for (const auto& [key, name] : cases) EXPECT_EQ(PauseScreenUI::KeyCodeToString(key), name);
}

// Boots the whole game for each test and drives it by injected input. The accessors look the
// singletons up on every call, so they stay usable after a stage restart, while a reference kept
// from before it might not.
class PauseScreen : public test::BootedGame {
protected:
    void SetUp() override {
        // The stage to restart in is static and outlives a game, so it is cleared before the base
        // class boots one. A value left by an earlier test would start this game in practice.
        StageManager::s_resetStage = 0;
        test::BootedGame::SetUp();
    }
    void TearDown() override { StageManager::s_resetStage = 0; }

    /// From the title into play, then Escape: the screen is in and at rest.
    void PlayAndPause() {
        Frames(1.2);
        Tap(KeyCode::Space);
        Frames(0.5);
        Tap(KeyCode::Escape);
        Frames(0.8);
        ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
    }

    // The screen is created at its first showing; before that it is reached through the toggle.
    PauseScreenUI& screen() { return *dynamic_cast<PauseScreenUI*>(PauseButtonUI::Instance->_pauseScreen.get()); }
    PlayerController& pc() { return *PlayerController::Instance; }
    // Null when the navigator has no widget in focus, which FocusedCaption turns into an empty
    // string.
    Selectable* focused() { return screen().gameObject().GetComponent<MenuNavigator>()->focused(); }
    // Reads the text of the label below the focused widget, and falls back to the object's name
    // for a widget without one. On the controls page the caption is therefore the bound key, such
    // as "A", and changes with the binding.
    std::string FocusedCaption() {
        Selectable* s = focused();
        if (!s) return "";
        if (auto* label = s->gameObject().GetComponentInChildren<TextLabel>()) return label->text();
        return s->gameObject().name();
    }
    // All keys go down in one frame and come up in the next, so a capture sees them together. A
    // call runs two frames, and a key that must be seen held has to be injected by hand instead.
    void Press(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) session.input().Inject(InputEvent::KeyDown(k));
        engine().RunFrame();
        for (KeyCode k : keys) session.input().Inject(InputEvent::KeyUp(k));
        engine().RunFrame();
    }
    /// Starts a capture as its button would, and lets the starting frame end.
    void StartCapture(void (PauseScreenUI::*assign)()) {
        (screen().*assign)();
        engine().RunFrame();
    }
};

// Walks the keyboard captures through their cases in one game, so each step starts from the
// bindings the earlier ones left. Every capture is started by StartCapture, whose extra frame must
// pass before a key is sent.
TEST_F(PauseScreen, KeyCaptureTakesTheLowestCodeAndEveryKeyButALeftClick) {
    PlayAndPause();
    // Submenus count from 0 in the order of the main page's buttons, so 1 is the controls page.
    screen().ShowSubmenu(1);
    Frames(0.4);
    TextLabel* moveLeft = screen()._moveLeft.get();
    // Fatal, because the label is dereferenced from here on.
    ASSERT_NE(moveLeft, nullptr);
    EXPECT_EQ(moveLeft->text(), "A");

    // A capture colours its label until a key comes; A and D in one frame bind A (97 < 100).
    pc()._moveLeftKey = KeyCode::Q;
    StartCapture(&PauseScreenUI::AssignMoveLeft);
    EXPECT_EQ(moveLeft->color(), screen()._assignIndicatorColor);
    Press({KeyCode::D, KeyCode::A});
    // The field was set to Q beforehand, so A can only come from this capture. D was injected
    // first, which shows that the code decides and not the order of arrival.
    EXPECT_EQ(pc()._moveLeftKey, KeyCode::A);
    // The binding is in the settings as soon as the key is taken, without leaving the page.
    EXPECT_EQ(Settings().GetInt(PlayerController::MOVE_LEFT_KEY, 0), 97);
    EXPECT_EQ(moveLeft->color(), screen()._defaultKeyColor);
    EXPECT_FALSE(screen().isCapturing());

    // The secondary pointer button is a key like any other, and no conflict is checked.
    StartCapture(&PauseScreenUI::AssignSwordLeft);
    // Pointer button 1 arrives as a pointer event but is bound as KeyCode::Mouse1, so Press, which
    // injects key events, would not cover this path.
    session.input().Inject(InputEvent::PointerDown(1));
    engine().RunFrame();
    session.input().Inject(InputEvent::PointerUp(1));
    engine().RunFrame();
    EXPECT_EQ(pc()._swordLeftKey, KeyCode::Mouse1);
    EXPECT_EQ(screen()._swordLeft->text(), "Mouse1");
    StartCapture(&PauseScreenUI::AssignSwordRight);
    // Alpha7 stays bound to the right sword key while the checkpoint capture below takes it too.
    Press({KeyCode::Alpha7});
    EXPECT_EQ(screen()._swordRight->text(), "7");
    StartCapture(&PauseScreenUI::AssignCheckpoint);
    Press({KeyCode::Alpha7});
    EXPECT_EQ(pc()._checkPointKey, KeyCode::Alpha7) << "two actions may share a key";

    // Keys pressed with no capture running bind nothing; a left click cancels one.
    StartCapture(&PauseScreenUI::AssignFullReset);
    // Button 0 is what clicks the widgets, so here it ends the capture instead of being bound.
    session.input().Inject(InputEvent::PointerDown(0));
    engine().RunFrame();
    session.input().Inject(InputEvent::PointerUp(0));
    engine().RunFrame();
    // If the click had left the capture running, K would now be bound and the next check would
    // fail.
    Press({KeyCode::K});
    // Alpha0 is the default for a full reset, which neither the click nor K replaced.
    EXPECT_EQ(pc()._fullResetKey, KeyCode::Alpha0) << "unchanged";
    EXPECT_EQ(screen()._fullReset->color(), screen()._defaultKeyColor);

    // Escape is bound and the same press closes the screen.
    StartCapture(&PauseScreenUI::AssignMoveRight);
    // One key-down serves two readers: the capture binds it and the pause toggle closes the
    // screen. The binding must therefore be checked together with the resumed time scale.
    Press({KeyCode::Escape});
    EXPECT_EQ(pc()._moveRightKey, KeyCode::Escape);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
    EXPECT_EQ(Time::TimeScale(), 1);

    // The defaults come back, shown as the screen names them.
    Tap(KeyCode::Escape);  // Escape is still the pause key as well
    Frames(0.8);
    ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
    // By now every one of the six actions except the full reset has been rebound, so the labels
    // below show a real change.
    screen().RestoreDefaultMapping();
    const std::vector<std::pair<TextLabel*, std::string>> shown{
        {screen()._checkpoint.get(), "R"}, {screen()._fullReset.get(), "0"}, {screen()._moveLeft.get(), "A"},
        {screen()._moveRight.get(), "D"}, {screen()._swordLeft.get(), "Left"}, {screen()._swordRight.get(), "Right"}};
    for (const auto& [label, text] : shown) EXPECT_EQ(label->text(), text);
    // 276 is the stored code of the left arrow, shown as "Left", and 48 that of Alpha0, shown as
    // "0". The settings hold the number and the label holds the name.
    EXPECT_EQ(Settings().GetInt(PlayerController::SWORD_LEFT_KEY, 0), 276);
    EXPECT_EQ(Settings().GetInt(PlayerController::FULL_RESET_KEY, 0), 48);
}

// Calls the same option handlers in play and while paused. In play they must change nothing, since
// a widget that is only being set up could otherwise overwrite the player's options.
TEST_F(PauseScreen, OptionsAndVolumesActOnlyWhilePaused) {
    Frames(1.2);
    Tap(KeyCode::Space);
    Frames(0.3);
    AudioManager& audio = *AudioManager::Instance;
    // Remembered rather than assumed, because the check is that the volume did not move, whatever
    // it was.
    const float music = audio._globalMusicVolume;
    // The four setters are called directly, as the widgets' callbacks would be, with values that
    // differ from the current ones.
    screen().SetMusicVolume(0.2f);
    screen().SetSFXVolume(0.2f);
    screen().SetShowMilliseconds(true);
    screen().SetCameraShake(false);
    EXPECT_EQ(audio._globalMusicVolume, music);
    EXPECT_EQ(audio._globalSfxVolume, 1);
    EXPECT_FALSE(Main::Instance->_showMilliseconds);
    EXPECT_TRUE(CameraController::Instance->_canCameraShake);

    Tap(KeyCode::Escape);
    Frames(0.8);
    // Going through the slider and the toggle also tests that their change events reach the
    // screen's handlers.
    screen()._musicSlider->SetValue(0.25f);  // as a drag would
    screen()._showMillisecondsToggle->SetIsOn(true);
    // A slider position is not a gain: 0.25 has to pass through the volume curve before it becomes
    // the music volume.
    EXPECT_FLOAT_EQ(audio._globalMusicVolume, VolumeCurve::Gain(0.25f)) << "the slider's place on the even steps";
    EXPECT_TRUE(Main::Instance->_showMilliseconds);
    EXPECT_EQ(Settings().GetInt(Main::MILLISECONDS_KEY, 0), 1);
}

// Follows a stage choice through the restart, the title and into play, then pauses again to look
// at the buttons.
TEST_F(PauseScreen, StageSelectRestartsIntoPracticeAndPlay) {
    PlayAndPause();
    // The lap count is static, so a restart does not clear it by itself. Starting from 3 makes the
    // reset to 0 visible.
    Main::_lapCount = 3;
    // Stages count from 0, so 2 is the third one. It matches _stageSelectButtons[2] and
    // _activeStage below.
    screen().StageSelect(2);
    Frames(2.0);
    // The singletons are read again after the restart. Fatal, because the following lines go
    // through the pointer.
    ASSERT_NE(Main::Instance.get(), nullptr);
    EXPECT_EQ(Main::_lapCount, 0) << "laps cleared";
    // The choice was made while paused, so the restart has to set time running again.
    EXPECT_EQ(Time::TimeScale(), 1);
    ASSERT_NE(PauseButtonUI::Instance.get(), nullptr);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);

    // The restarted game reaches play: the title's key starts the run and time runs.
    Frames(0.5);
    Tap(KeyCode::Space);
    // Read after the key that starts the run, so that time spent under the title does not count.
    const float before = Main::Instance->_playtime;
    Frames(1.0);
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Game);
    // One second was run, and 0.9 leaves room for the frames in which the run is just starting.
    EXPECT_GT(Main::Instance->_playtime, before + 0.9f);
    EXPECT_EQ(StageManager::Instance->_activeStage, 2);

    // Paused again, the practice stage's button is the coloured one.
    Tap(KeyCode::Escape);
    Frames(0.8);
    Image* third = screen()._stageSelectButtons[2]->gameObject().GetComponent<Image>();
    Image* first = screen()._stageSelectButtons[0]->gameObject().GetComponent<Image>();
    // The first button is checked as well, since colouring all of them would satisfy this line
    // alone.
    EXPECT_EQ(third->color(), screen()._activeResetStageColor);
    EXPECT_NE(first->color(), screen()._activeResetStageColor);
}

TEST_F(PauseScreen, AStageButtonPastTheLevelsLastStageStartsTheLastStage) {
    PlayAndPause();
    // The number of stages comes from the loaded level, so the test holds when stages are added.
    // With three stages last is 2, and StageSelect(4) has to be cut to 2.
    const int last = static_cast<int>(StageManager::Instance->_stages.size()) - 1;
    screen().StageSelect(last + 2);
    // The cut value is what gets stored, before the restart has even run.
    EXPECT_EQ(StageManager::s_resetStage, last) << "the practice label and achievements name the stage played";
    // Two seconds cover the restart, and the next half second lets the new title accept the key.
    Frames(2.0);
    Frames(0.5);
    Tap(KeyCode::Space);
    Frames(0.5);
    EXPECT_EQ(StageManager::Instance->_activeStage, last);
}

// One long walk in which each focus depends on the presses before it. Adding or moving a widget
// changes the number of arrow and Tab presses needed from that point on.
TEST_F(PauseScreen, KeyboardAloneReachesEveryPage) {
    PlayAndPause();
    EXPECT_EQ(FocusedCaption(), "Resume") << "the first button has the focus";
    // Down to Settings, Enter: the settings page, its first widget focused.
    Press({KeyCode::DownArrow});
    EXPECT_EQ(FocusedCaption(), "Settings");
    Press({KeyCode::Return});
    Frames(0.4);
    // Page 0 of _subMenus is the settings page. The main page is a separate object, which is why
    // later checks compare with _mainMenu.
    EXPECT_EQ(screen().ActivePage(), screen()._subMenus[0].get());
    EXPECT_EQ(focused(), screen()._musicSlider.get());
    // Right on a slider moves it; Tab walks on; Enter flips a toggle.
    Press({KeyCode::LeftArrow});
    // The music starts at full volume, so a 3 dB step down gives 10^(-3/20), about 0.708.
    EXPECT_NEAR(AudioManager::Instance->_globalMusicVolume, std::pow(10.0f, -3.0f / 20), 1e-4) << "one step: 3 dB down";
    // Two Tabs, because one more widget lies between the music slider and the tutorial prompts
    // toggle.
    Press({KeyCode::Tab});
    Press({KeyCode::Tab});
    EXPECT_EQ(focused(), screen()._tutorialPromptsToggle.get());
    Press({KeyCode::Return});
    // The toggle starts on, so Enter turns it off. The result is read where the game uses it and
    // not from the widget.
    EXPECT_FALSE(TutorialPrompts::Enabled());
    Press({KeyCode::Tab});
    EXPECT_EQ(focused(), screen()._predictiveCameraToggle.get());
    Press({KeyCode::Return});
    EXPECT_FALSE(CameraController::Instance->_isDynamic);
    // Escape steps back to the main page, a second Escape resumes.
    Press({KeyCode::Escape});
    Frames(0.4);
    EXPECT_EQ(screen().ActivePage(), &screen()._mainMenu->gameObject());
    EXPECT_TRUE(PauseButtonUI::Instance->_isPaused);

    // Controls: Enter on a key starts a capture that does not take that Enter.
    EXPECT_EQ(FocusedCaption(), "Settings") << "back where the main page was left";
    Press({KeyCode::DownArrow});
    EXPECT_EQ(FocusedCaption(), "Controls");
    Press({KeyCode::Return});
    Frames(0.4);
    // The first focus is the move-left key, whose caption is its binding.
    EXPECT_EQ(FocusedCaption(), "A");
    Press({KeyCode::RightArrow});
    EXPECT_EQ(FocusedCaption(), "D-pad Left") << "across to the controller column";
    // Left returns to the keyboard column, and Down then reaches the move-right key with its
    // default D.
    Press({KeyCode::LeftArrow});
    Press({KeyCode::DownArrow});
    EXPECT_EQ(FocusedCaption(), "D");
    Press({KeyCode::Return});
    // Press sends both the key-down and the key-up of Enter, and the capture is still waiting
    // after both.
    EXPECT_TRUE(screen().isCapturing());
    Press({KeyCode::L});
    EXPECT_EQ(pc()._moveRightKey, KeyCode::L);
    EXPECT_EQ(screen()._moveRight->text(), "L");
    // No capture is running now, so Escape steps back a page instead of being bound.
    Press({KeyCode::Escape});
    Frames(0.4);

    // Up from the top wraps to the last button: quitting asks first, and "Keep playing" is safe.
    Press({KeyCode::UpArrow});
    Press({KeyCode::UpArrow});
    EXPECT_EQ(FocusedCaption(), "Resume");
    Press({KeyCode::UpArrow});
    EXPECT_EQ(FocusedCaption(), "Quit to desktop");
    Press({KeyCode::Return});
    Frames(0.4);
    EXPECT_EQ(FocusedCaption(), "Keep playing");
    Press({KeyCode::Return});
    Frames(0.4);
    // "Keep playing" has the focus when the question opens, so a second Enter by habit goes back
    // to the main page and does not quit.
    EXPECT_FALSE(engine().quitRequested());
    EXPECT_EQ(screen().ActivePage(), &screen()._mainMenu->gameObject());
    Press({KeyCode::Escape});
    Frames(0.8);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
    // After the slide out the screen's object is switched off, not merely moved away.
    EXPECT_FALSE(screen().gameObject().activeSelf());
}

// Opens and leaves each submenu by pointer, with the click going through window coordinates and
// the event system's hit test.
TEST_F(PauseScreen, TheMouseWorksEveryPage) {
    PlayAndPause();
    const UiEventSystem* ui = engine().GetService<UiEventSystem>();
    ASSERT_NE(ui, nullptr);
    // Aims at the middle of the widget: a rectangle at x 100 with width 40 is clicked at 120. Down
    // and up fall in separate frames, and the wait afterwards lets a page change finish before the
    // next rectangle is read.
    auto click = [&](const GameObject& target) {
        const Rect r = ui->WindowRect(target);
        session.input().Inject(InputEvent::PointerMove({r.x + r.w * 0.5f, r.y + r.h * 0.5f}));
        session.input().Inject(InputEvent::PointerDown(0));
        engine().RunFrame();
        session.input().Inject(InputEvent::PointerUp(0));
        engine().RunFrame();
        Frames(0.4);
    };
    // Finds a button by its object's name inside one page, since a name such as "Back" can occur
    // on several pages.
    auto button = [&](GameObject& page, const std::string& name) -> GameObject& {
        std::vector<Button*> buttons;
        page.GetComponentsInChildren(buttons, false);
        for (Button* b : buttons)
            if (b->gameObject().name() == name) return b->gameObject();
        ADD_FAILURE() << "no button " << name;
        // A reference has to be returned even after the failure is reported, and the page is one
        // that exists.
        return page;
    };
    GameObject& main = screen()._mainMenu->gameObject();
    // In the order of _subMenus, because the index i is used for both.
    const char* pages[] = {"Settings", "Controls", "Stage select", "Achievements", "Quit to desktop"};
    for (size_t i = 0; i < std::size(pages); ++i) {
        click(button(main, pages[i]));
        // Fatal, as the following clicks would look for buttons on the wrong page.
        ASSERT_EQ(screen().ActivePage(), screen()._subMenus[i].get()) << pages[i];
        // The settings page also gets a click on a toggle, so that a widget other than a button is
        // covered.
        if (i == 0) {
            click(screen()._showLapCounterToggle->gameObject());
            EXPECT_TRUE(Main::Instance->_showLapCounter);
        }
        // The quit page is a question and is left by "No", while the other four have a "Back"
        // button.
        click(button(*screen()._subMenus[i], i == 4 ? "No" : "Back"));
        // Matters most on the controls page, where a click that went through to a key button would
        // start a capture.
        EXPECT_FALSE(screen().isCapturing()) << pages[i];
        EXPECT_EQ(screen().ActivePage(), &main);
    }
    click(button(main, "Resume"));
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
}

// Covers the controller from the title to a rebound walk: axes first, then the menus, the capture
// and the new button in play.
TEST_F(PauseScreen, AControllerAloneOpensRebindsAndResumes) {
    Frames(1.2);
    Press({KeyCode::JoystickButton0});  // any button leaves the title
    Frames(0.5);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);

    // The stick walks past its dead zone only, and the triggers turn the sword.
    session.input().Inject(InputEvent::Axis(ControllerAxis::LeftX, -0.3f));
    // At -0.3 the stick does not count as left and at -0.8 it does, so the dead zone ends
    // somewhere between the two.
    engine().RunFrame();
    EXPECT_FALSE(pc().isLeftPressed()) << "inside the dead zone";
    session.input().Inject(InputEvent::Axis(ControllerAxis::LeftX, -0.8f));
    engine().RunFrame();
    EXPECT_TRUE(pc().isLeftPressed());
    // An axis keeps its last value until another is injected, so the stick is put back to 0 before
    // the trigger is tried.
    session.input().Inject(InputEvent::Axis(ControllerAxis::LeftX, 0));
    session.input().Inject(InputEvent::Axis(ControllerAxis::RightTrigger, 1));
    engine().RunFrame();
    EXPECT_FALSE(pc().isLeftPressed());
    EXPECT_TRUE(pc().isSwordRightPressed());
    // No frame is run here; the release is handled in the first frame of the Press below, before
    // the menu opens.
    session.input().Inject(InputEvent::Axis(ControllerAxis::RightTrigger, 0));

    Press({KeyCode::JoystickButton7});  // Start
    Frames(0.8);
    ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
    Press({KeyCode::JoystickButton12});  // d-pad down
    // Two steps down lead from Resume past Settings to Controls.
    Press({KeyCode::JoystickButton12});
    Press({KeyCode::JoystickButton0});  // A: Controls
    Frames(0.4);
    EXPECT_EQ(screen().ActivePage(), screen()._subMenus[1].get());
    // Pushed for one frame and centred in the next, so the focus moves a single step, from "A"
    // across to "D-pad Left".
    session.input().Inject(InputEvent::Axis(ControllerAxis::LeftX, 1));  // the stick moves the focus too
    engine().RunFrame();
    session.input().Inject(InputEvent::Axis(ControllerAxis::LeftX, 0));
    engine().RunFrame();
    EXPECT_EQ(FocusedCaption(), "D-pad Left");
    Press({KeyCode::JoystickButton0});
    // A controller capture accepts controller buttons only, so A neither binds nor cancels.
    Press({KeyCode::A});  // a keyboard key keeps a controller capture waiting
    EXPECT_TRUE(screen().isCapturing());
    Press({KeyCode::JoystickButton2});  // X
    EXPECT_EQ(pc()._pad._moveLeft, KeyCode::JoystickButton2);
    EXPECT_EQ(screen()._padMoveLeft->text(), "X");
    // The controller binding is stored under the action's padSetting name, apart from the keyboard
    // key's setting.
    EXPECT_EQ(Settings().GetInt(std::string(ActionInfo(PlayerAction::MoveLeft).padSetting), 0), static_cast<int>(KeyCode::JoystickButton2));
    // The keyboard binding is untouched although the A key was pressed during the capture.
    EXPECT_EQ(pc()._moveLeftKey, KeyCode::A) << "the keyboard set is its own";

    Press({KeyCode::JoystickButton1});  // B: back
    Frames(0.4);
    EXPECT_EQ(screen().ActivePage(), &screen()._mainMenu->gameObject());
    // B steps back from a submenu but resumes from the main page, as Escape does.
    Press({KeyCode::JoystickButton1});  // B: resume
    Frames(0.8);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
    Press({KeyCode::JoystickButton2});
    // Injected by hand, because Press would have released the button again before the check.
    session.input().Inject(InputEvent::KeyDown(KeyCode::JoystickButton2));
    engine().RunFrame();
    EXPECT_TRUE(pc().isLeftPressed()) << "X walks left now";
    session.input().Inject(InputEvent::KeyUp(KeyCode::JoystickButton2));
    engine().RunFrame();
}

// Unlocks one achievement in the store itself and expects the page to show it, without the game
// having earned it.
TEST_F(PauseScreen, TheAchievementsPageReadsTheStore) {
    PlayAndPause();
    AchievementService* store = AchievementService::Find();
    ASSERT_NE(store, nullptr);
    // Set before the page is opened, so the list finds it when it is shown.
    store->SetAchievement("TIME_SUB_10");
    screen().ShowSubmenu(3);
    Frames(0.4);
    const auto& rows = screen()._subMenus[3]->GetComponent<AchievementListUI>()->_rows;
    const auto& infos = AchievementManager::Instance->_achievements;
    // There may be more rows than achievements but not fewer, since the loop indexes the rows by
    // achievement.
    ASSERT_GE(rows.size(), infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        const std::string& text = rows[i]->text();
        EXPECT_NE(text.find(infos[i]._title), std::string::npos) << i;
        EXPECT_NE(text.find(infos[i]._description), std::string::npos) << i;
        // Exactly the achievement set above may read "Unlocked"; for the others the word must be
        // missing from the row.
        const bool unlocked = infos[i]._id == AchievementId::TIME_SUB_10;
        EXPECT_EQ(text.find("Unlocked") != std::string::npos, unlocked) << text;
    }
    EXPECT_EQ(screen()._subMenus[3]->GetComponent<AchievementListUI>()->_summaryText->text(),
              fmt::format("1 of {} unlocked", infos.size()));
}

// Two program runs on one settings folder.
class PauseScreenAcrossRuns : public ::testing::Test {
protected:
    // The process id keeps test programs that run side by side apart. The folder is emptied first,
    // since settings left by an earlier process with the same id would be read as a previous run.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("hk_pause_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Starts a complete headless program on the shared folder and returns it paused with the
    // screen at rest. The caller owns the session, and destroying it ends that run.
    std::unique_ptr<AppSession> Run() {
        auto session = std::make_unique<AppSession>();
        AppOptions options;
        options.headless = true;
        options.settingsDir = dir.string();
        options.assetsDir = HK_ASSET_ROOT;
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        std::string error;
        // The scene is loaded only if the start succeeded, so error holds the message of the step
        // that failed.
        EXPECT_TRUE(session->Start(options, hooks, error) && session->LoadFirstScene(error)) << error;
        session->engine().RunFrames(80);
        // Each key-down gets a frame of its own before its key-up, so the press is seen. The
        // release of Space shares a frame with the press of Escape.
        session->input().Inject(InputEvent::KeyDown(KeyCode::Space));
        session->engine().RunFrame();
        session->input().Inject(InputEvent::KeyUp(KeyCode::Space));
        session->input().Inject(InputEvent::KeyDown(KeyCode::Escape));
        session->engine().RunFrame();
        session->input().Inject(InputEvent::KeyUp(KeyCode::Escape));
        session->engine().RunFrames(50);
        return session;
    }

    std::filesystem::path dir;
};

TEST_F(PauseScreenAcrossRuns, ControllerBindingsAndDisplayOptionsSurviveTheProgram) {
    {
        // The block destroys the first session before the second is built, so the second can take
        // its values only from the folder.
        auto first = Run();
        ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
        PauseScreenUI& screen = *PauseScreenUI::Instance;
        screen.AssignPadCheckpoint();
        // The capture begins with the next frame, so this one has to pass before the button is
        // injected.
        first->engine().RunFrame();
        first->input().Inject(InputEvent::KeyDown(KeyCode::JoystickButton9));
        first->engine().RunFrame();
        // Fullscreen is switched on and vsync off, so the second run has to show one option of
        // each kind.
        screen._fullscreenToggle->SetIsOn(true);
        screen._vsyncToggle->SetIsOn(false);
        screen.QuitToDesktop();
        EXPECT_TRUE(first->engine().quitRequested());
    }
    auto second = Run();
    EXPECT_EQ(PlayerController::Instance->_pad._checkpoint, KeyCode::JoystickButton9);
    EXPECT_EQ(PauseScreenUI::Instance->_padCheckpoint->text(), "Right Stick");
    // An action that was not rebound keeps its default, which shows that saving one button does
    // not disturb the rest.
    EXPECT_EQ(PlayerController::Instance->_pad._moveLeft, ActionInfo(PlayerAction::MoveLeft).defaultButton);
    EXPECT_TRUE(DisplaySettings::Instance->_fullscreen);
    EXPECT_FALSE(DisplaySettings::Instance->_vsync);
    // The stored options must reach the widgets as well as DisplaySettings, or the screen would
    // show the wrong state.
    EXPECT_TRUE(PauseScreenUI::Instance->_fullscreenToggle->isOn());
    EXPECT_FALSE(PauseScreenUI::Instance->_vsyncToggle->isOn());
}

TEST_F(PauseScreenAcrossRuns, ClosingTheWindowKeepsTheVolumes) {
    // The volumes are stored without a flush; a window closed while paused still keeps them.
    const auto replay = dir / "close.replay";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // RunApp reads it. Space leaves the title, Escape pauses, Down and Return open Settings, and
    // Left at frame 210 lowers the music. The quit follows five frames later, with the game still
    // paused.
    std::ofstream(replay) << "hingeknight-replay 1\n"
                             "80 key-down Space\n81 key-up Space\n"
                             "120 key-down Escape\n121 key-up Escape\n"
                             "170 key-down DownArrow\n171 key-up DownArrow\n"
                             "175 key-down Return\n176 key-up Return\n"
                             "210 key-down LeftArrow\n211 key-up LeftArrow\n"
                             "215 quit\n";
    AppOptions options;
    options.headless = true;
    options.settingsDir = dir.string();
    options.assetsDir = HK_ASSET_ROOT;
    options.replayFile = replay.string();
    // Well beyond the quit at frame 215, so the replay ends the run and not this limit.
    options.frames = 400;
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    EXPECT_EQ(RunApp(options, hooks), 0);
    // Opened after RunApp has returned, so it reads what the finished program left on disk.
    const SettingsStore stored(dir / "settings.cfg");
    EXPECT_NEAR(stored.GetFloat(AudioManager::MUSIC_KEY, 1), std::pow(10.0f, -3.0f / 20), 1e-4) << "one step down, as a gain";
}

}  // namespace
}  // namespace hk
