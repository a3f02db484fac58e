// The frames around leaving the title, in the whole game booted headless.

#include "game/flow/main.h"
#include "game/ui/mute_button_ui.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/time.h"
#include "support/booted_game.h"

namespace hk {
namespace {

class LeavingTheTitle : public test::BootedGame {
protected:
    /// Plays until the title shows, then presses `key` for one frame (left held).
    void PressOnTheTitle(KeyCode key) {
        Frames(1.2);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Title);
        session.input().Inject(InputEvent::KeyDown(key));
        engine().RunFrame();
    }
};

// The HUD is drawn in the very frame the key activates it: its icons must already be right.
TEST_F(LeavingTheTitle, TheHudsFirstFrameShowsPauseAndSoundOn) {
    session.render().SetDrawOnlyScreenshots(false);
    const int64_t drawnBefore = session.render().framesDrawn();
    PressOnTheTitle(KeyCode::Space);
    EXPECT_GT(session.render().framesDrawn(), drawnBefore);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    ASSERT_TRUE(Main::Instance->_gameHUD->gameObject().activeInHierarchy());
    PauseButtonUI* pause = PauseButtonUI::Instance.get();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->_pauseButton->activeInHierarchy());
    EXPECT_FALSE(pause->_unpauseButton->activeInHierarchy());
    auto* mute = Main::Instance->_gameHUD->gameObject().GetComponentInChildren<MuteButtonUI>();
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->_muteButton->activeInHierarchy());
    EXPECT_FALSE(mute->_unmuteButton->activeInHierarchy());
}

TEST_F(LeavingTheTitle, EscapeStartsTheRunUnpausedAndThenPauses) {
    PressOnTheTitle(KeyCode::Escape);
    session.input().Inject(InputEvent::KeyUp(KeyCode::Escape));
    Frames(0.5);
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Game);
    ASSERT_NE(PauseButtonUI::Instance.get(), nullptr);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_GT(Main::Instance->_playtime, 0.4f) << "the run's clock runs";

    Tap(KeyCode::Escape);
    EXPECT_TRUE(PauseButtonUI::Instance->_isPaused) << "in play Escape pauses as before";
}

}  // namespace
}  // namespace hk
