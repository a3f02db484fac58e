// The whole game booted headless from the real level data, driven by scripted input.

#include "game/camera/camera_controller.h"
#include "game/flow/main.h"
#include "game/flow/scene_helper.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/audio/audio_manager.h"
#include "game/ui/fader.h"
#include "game/ui/mute_button_ui.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "support/booted_game.h"

namespace hk {
namespace {

// Drives the booted game through scripted keys and clicks and watches Main go from Loading to
// Title to Game and, after a restart, back to Loading. Time advances by running frames, so a test
// must first let the opening cover pass before Space can start play. Objects are reached through
// their static Instance pointers; a restart destroys the old Main, so it has to be fetched again
// afterwards. The lap count is static and can outlive a restart. The last fixture boots level
// scene 1 directly instead of scene 0.
class Scenario : public test::BootedGame {};

TEST_F(Scenario, BootWaitPressAKeyAndPlay) {
    Engine& engine = this->engine();
    engine.RunFrame();
    Main* main = Main::Instance.get();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(Fader::Instance.get(), nullptr);
    EXPECT_TRUE(Fader::Instance->gameObject().activeSelf()) << "the first frame is covered";
    EXPECT_EQ(main->_state, Main::GameState::Loading);

    engine.RunFrames(70);
    EXPECT_EQ(main->_state, Main::GameState::Title);
    EXPECT_FALSE(Fader::Instance->gameObject().activeSelf()) << "uncovered after 1 s";
    ASSERT_NE(StageManager::Instance.get(), nullptr) << "the first level scene was loaded additively";
    EXPECT_EQ(main->loadedSceneIndex(), 1);

    session.input().Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::Space));
    EXPECT_EQ(main->_state, Main::GameState::Game);
    engine.RunFrames(120);
    // 120 frames are 2.0 s; one more would add 0.017 and miss the tolerance, so the frame that
    // takes Space is not counted.
    EXPECT_NEAR(main->_playtime, 2.0f, 1e-3);

    // Holding the walk key walks the knight along the ground.
    ASSERT_NE(PlayerController::Instance.get(), nullptr);
    PlayerActor* knight = PlayerController::Instance->_playerActor.get();
    ASSERT_NE(knight, nullptr);
    // Copied by value, so it stays put while the knight moves; the return to the checkpoint is
    // measured against it too.
    const Vec3 start = knight->transform().position();
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    engine.RunFrames(60);
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    engine.RunFrame();
    EXPECT_GT(knight->transform().position().x, start.x + 1.0f) << "a second of walking";
    EXPECT_NEAR(knight->transform().position().y, start.y, 0.1f) << "on the ground";

    // R returns to the checkpoint under the fader: covered halfway, back at the start after it.
    Tap(KeyCode::R);
    Frames(0.3);
    EXPECT_TRUE(Fader::Instance->gameObject().activeSelf());
    Frames(0.5);
    EXPECT_NEAR(knight->transform().position().x, start.x, 0.05f);
    EXPECT_FALSE(Fader::Instance->gameObject().activeSelf());

    // A restart throws the game away and boots scene 0 again, laps kept.
    Main::_lapCount = 1;
    Ref<Main> before(main);
    // Passing false leaves the lap count alone; three frames are enough for the scene swap.
    GameplayUtils::RestartGame(false);
    engine.RunFrames(3);
    ASSERT_NE(Main::Instance.get(), nullptr);
    EXPECT_FALSE(before) << "the old Main is gone, a new one took over";
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Loading);
    EXPECT_EQ(Main::Instance->_playtime, 0);
    EXPECT_EQ(Main::_lapCount, 1);
    // Put back by hand, or the static could carry one lap into the next test.
    Main::_lapCount = 0;
}

TEST_F(Scenario, TheFullResetKeyRestartsTheRunAndClearsTheLaps) {
    // 1.2 s is past the 1 s cover, so Space is pressed at the title; pressed at once it would meet
    // Loading.
    Frames(1.2);
    Tap(KeyCode::Space);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    Frames(1.0);
    Main::_lapCount = 2;
    Ref<Main> before(Main::Instance.get());
    Tap(KeyCode::Alpha0);
    engine().RunFrames(3);
    EXPECT_FALSE(before);
    ASSERT_NE(Main::Instance.get(), nullptr);
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Loading);
    EXPECT_EQ(Main::_lapCount, 0);
}

// The first level's bounds keep the camera from looking past its left end (x -14).
TEST_F(Scenario, TheCameraKeepsToTheLevelsBounds) {
    Frames(1.2);
    Tap(KeyCode::Space);
    CameraController* cam = Main::Instance->_camController.get();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(cam->_minBounds && cam->_maxBounds) << "the level's scene helper handed them over";
    // The knight lands 2.8 from the end at -14, so a view wider than 5.6 centred on it would show
    // what lies beyond.
    PlayerController::Instance->TeleportPlayer({-11.2f, 0.05f, 0});  // short of the cave mouth
    Frames(1.0);
    ASSERT_NE(Camera::Main(), nullptr);
    const float halfWidth = Camera::Main()->size() * RenderService::kViewAspect;
    EXPECT_GE(cam->transform().position().x - halfWidth, -14.0f);
}

// Escape shows the plain pause panel and stops game time; a click on the speaker mutes.
TEST_F(Scenario, TheHudPausesOnEscapeAndMutesOnAClick) {
    Frames(1.2);
    Tap(KeyCode::Space);
    Frames(1.0);
    PauseButtonUI* pause = PauseButtonUI::Instance.get();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->_pauseScreen);
    EXPECT_FALSE(pause->_pauseScreen->gameObject().activeSelf());

    Tap(KeyCode::Escape);
    Frames(0.5);
    Shot("paused");
    EXPECT_TRUE(pause->_isPaused);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(pause->_pauseScreen->gameObject().activeSelf());
    EXPECT_TRUE(pause->_unpauseButton->activeSelf());
    // Compared without tolerance: frames keep running in the pause, but none may add to the clock.
    const double frozen = Main::Instance->_playtime;
    Frames(0.5);
    EXPECT_EQ(Main::Instance->_playtime, frozen) << "the run's clock stands still";
    Tap(KeyCode::Escape);
    EXPECT_FALSE(pause->_isPaused);
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    // The speaker sits 134 canvas units left of the top right corner, 50 down; the canvas is
    // 700 units tall in a 1080-pixel view.
    const float scale = 1080.0f / 700.0f;
    // 700 units at 16:9 are 1244.44 wide, so the target is about pixel (1713, 77) of 1920 by 1080.
    // The move gets its own frame so that the pointer is already over the button when it goes
    // down.
    session.input().Inject(InputEvent::PointerMove({(1244.44f - 134) * scale, 50 * scale}));
    engine().RunFrame();
    session.input().Inject(InputEvent::PointerDown(0));
    engine().RunFrame();
    session.input().Inject(InputEvent::PointerUp(0));
    engine().RunFrame();
    ASSERT_NE(AudioManager::Instance.get(), nullptr);
    EXPECT_TRUE(AudioManager::Instance->_mute);
    EXPECT_FALSE(AudioManager::Instance->_sfxSource->enabled());
}

// Starts in the level itself. firstScene is set in the constructor because GoogleTest runs that
// before SetUp; s_sceneToLoad is static and is zeroed so that later boots do not inherit scene 1.
class LevelStartedOnItsOwn : public test::BootedGame {
protected:
    LevelStartedOnItsOwn() { firstScene = 1; }
    void TearDown() override { Main::s_sceneToLoad = 0; }
};

TEST_F(LevelStartedOnItsOwn, BootsTheGameWhichLoadsTheLevelBack) {
    // After the boot s_sceneToLoad holds the level's own index; scene 0 then replaces the level,
    // and its Main loads scene 1 again.
    EXPECT_EQ(Main::s_sceneToLoad, 1);
    EXPECT_EQ(Main::Instance.get(), nullptr) << "scene 0 comes in place after the frame";
    Frames(0.5);
    ASSERT_NE(Main::Instance.get(), nullptr);
    ASSERT_NE(StageManager::Instance.get(), nullptr) << "the level is back, loaded by Main";
    EXPECT_EQ(Main::Instance->loadedSceneIndex(), 1);
    EXPECT_TRUE(Main::Instance->_camController->_minBounds) << "and its bounds with it";
}

}  // namespace
}  // namespace hk
