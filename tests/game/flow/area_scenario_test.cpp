// Checkpoints, the side cave and the touch controls, played headless through the real level
// data the way a player plays them.

#include "game/camera/camera_controller.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/mobile_controls_ui.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "platform/core/application.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/ui_event_system.h"
#include "support/booted_game.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace hk {
namespace {

// Plays the booted game by injecting key and touch events, running frames and reading the outcome
// from the game's singletons. Areas holds the shared steps: Play gets from the boot to the Game
// state, Until runs frames up to a condition or a time limit, and small accessors look up the
// knight, the fader and the camera. Scene index 1 is the open level and 2 the side cave. Some
// settings are static and have to be in place when the game boots, so fixtures set them before the
// base SetUp and reset them in TearDown.
constexpr int kSideCave = 2;
constexpr float kCaveEntryX = 280;     // entry point 0 of the side cave, at its right end
constexpr float kMouthEntryX = -10;    // entry point 1 of the first level, beside the cave mouth

class Areas : public test::BootedGame {
protected:
    // Waits 1.2 s after the boot, presses Space and requires the Game state that the tests build
    // on. It returns void because ASSERT can be used only in such a function.
    void Play() {
        Frames(1.2);
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    }
    /// Runs frames until `done` (at most `seconds`); false if it never came.
    bool Until(const std::function<bool()>& done, double seconds) {
        // The condition is tested before a frame is run and once more after the last, so one that
        // already holds costs no frame and one met by the final frame still counts.
        for (int i = 0; i < FramesIn(seconds); ++i) {
            if (done()) return true;
            engine().RunFrame();
        }
        return done();
    }
    PlayerActor& knight() { return *PlayerController::Instance->_playerActor; }
    float knightX() { return knight().transform().position().x; }
    // Reads whether the fader's object is active, not how dark it is, so a fade still under way
    // counts as covered.
    bool covered() { return Fader::Instance->gameObject().activeSelf(); }
    CameraController& cam() { return *Main::Instance->_camController; }
    // The left edge of the camera's bounds tells the two areas apart: it lies beyond 150 in the
    // cave.
    float camMinX() { return cam()._minBounds->transform().position().x; }
};

TEST_F(Areas, WalkIntoTheCaveAndBackOut) {
    Play();
    Main& main = *Main::Instance;
    ASSERT_TRUE(CheckPointTrigger::s_activeCheckPoint);
    EXPECT_TRUE(CheckPointTrigger::s_activeCheckPoint->_isStart) << "the level's start lit itself";
    // Kept for the way back: the reloaded level must give the camera this same bound again.
    const float levelMinX = camMinX();

    // Walk left from the start into the cave mouth.
    session.input().Inject(InputEvent::KeyDown(KeyCode::A));
    ASSERT_TRUE(Until([&] { return main._isLoading(); }, 5.0)) << "the knight's body reached the exit";
    session.input().Inject(InputEvent::KeyUp(KeyCode::A));
    Frames(0.3);
    EXPECT_TRUE(covered()) << "fading out";
    EXPECT_NEAR(knight()._rigidBody->velocity().x, 0, 0.5f) << "no walking while loading";

    // Loading must be over by the time the index changes. The cave brings no StageManager, so a
    // null Instance means that the open level's one is gone.
    ASSERT_TRUE(Until([&] { return main.loadedSceneIndex() == kSideCave; }, 3.0));
    EXPECT_FALSE(main._isLoading());
    EXPECT_EQ(StageManager::Instance.get(), nullptr) << "the open level was unloaded first";
    // The knight's place and the camera are read one frame after the index changes.
    engine().RunFrame();
    EXPECT_NEAR(knightX(), kCaveEntryX, 0.1f) << "placed at the cave's entry point";
    EXPECT_GT(camMinX(), 150) << "the camera keeps to the cave's bounds (the cave lies beyond x 148)";
    EXPECT_GE(cam().transform().position().x, camMinX()) << "and was snapped there";
    ASSERT_TRUE(Until([&] { return !covered(); }, 1.0)) << "the screen uncovers";
    ASSERT_TRUE(CheckPointTrigger::s_activeCheckPoint);
    EXPECT_TRUE(CheckPointTrigger::s_activeCheckPoint->_isStart) << "the cave's own start";
    Shot("side_cave");

    // R in the cave returns to the cave's checkpoint, not to the open level.
    PlayerController::Instance->TeleportPlayer({274, 0.05f, 0});
    Tap(KeyCode::R);
    Frames(0.8);
    EXPECT_NEAR(knightX(), CheckPointTrigger::s_activeCheckPoint->transform().position().x, 0.05f);

    // And out again to the right, back beside the mouth.
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    ASSERT_TRUE(Until([&] { return main._isLoading(); }, 5.0));
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    ASSERT_TRUE(Until([&] { return main.loadedSceneIndex() == 1; }, 3.0));
    engine().RunFrame();
    EXPECT_NEAR(knightX(), kMouthEntryX, 0.1f);
    EXPECT_FLOAT_EQ(camMinX(), levelMinX);
    ASSERT_TRUE(Until([&] { return !covered(); }, 1.0));
    // Entry point 1 has to lie clear of the cave's exit trigger. If the two overlapped, the knight
    // would be sent straight back into the cave, and this half second gives that time to show.
    Frames(0.5);
    EXPECT_FALSE(main._isLoading()) << "standing beside the mouth starts nothing";
    EXPECT_EQ(main.loadedSceneIndex(), 1);
}

// No StageManager exists in the cave, so the stage number has to be kept outside it: the one found
// after the return must stand at 1, not at 0.
TEST_F(Areas, TheStageReachedOutlivesAVisitToTheCave) {
    Play();
    StageManager::Instance->SetStage(1);
    Main::Instance->TransitionToScene("scenes/side_cave.json", 0);
    ASSERT_TRUE(Until([] { return Main::Instance->loadedSceneIndex() == kSideCave; }, 3.0));
    // The second argument is the entry point, here the one beside the cave mouth.
    Main::Instance->TransitionToScene("scenes/sandbox.json", 1);
    ASSERT_TRUE(Until([] { return Main::Instance->loadedSceneIndex() == 1; }, 3.0));
    ASSERT_NE(StageManager::Instance.get(), nullptr);
    EXPECT_EQ(StageManager::Instance->_activeStage, 1);

    // A restart must drop the number that a change of scene keeps.
    GameplayUtils::RestartGame(false);
    Frames(1.5);
    ASSERT_NE(StageManager::Instance.get(), nullptr);
    EXPECT_EQ(StageManager::Instance->_activeStage, 0) << "a restart starts over";
}

// Layers decide who reaches a trigger: the knight's body lights a checkpoint; a loose blade
// in the cave mouth starts nothing.
TEST_F(Areas, TheKnightsBodyFiresTriggersAndTheBladeAloneDoesNot) {
    Play();
    PlayerController::Instance->TeleportPlayer({17, 0.05f, 0});  // the checkpoint after the wall
    Frames(0.2);
    ASSERT_TRUE(CheckPointTrigger::s_activeCheckPoint);
    // The start lit itself when the level began, so a checkpoint that is not the start shows that
    // this one took over as the active one.
    EXPECT_FALSE(CheckPointTrigger::s_activeCheckPoint->_isStart);
    EXPECT_TRUE(CheckPointTrigger::s_activeCheckPoint->isLit());
    // The place that R returns the knight to.
    EXPECT_FLOAT_EQ(PlayerController::Instance->_checkPointPos.x, 17);
    PlayerController::Instance->TeleportPlayer({20, 0.05f, 0});  // step aside for the picture
    Frames(1.0);
    EXPECT_TRUE(CheckPointTrigger::s_activeCheckPoint->isLit()) << "it stays lit when left";
    Shot("lit_checkpoint");

    // The blade has a body and a collider, so its Sword layer is what must keep the exit from
    // answering. It hangs at x -12.3, left of entry point 1 at -10, and gets half a second to set
    // something off.
    GameObject* blade = engine().CreateObject("loose blade");
    blade->SetLayer(Layers::NameToLayer("Sword"));
    blade->transform().SetPosition({-12.3f, 1.0f, 0});
    blade->AddComponent<RigidBody>();
    blade->AddComponent<BoxCollider>()->SetSize({0.1f, 1.2f});
    Frames(0.5);
    EXPECT_FALSE(Main::Instance->_isLoading());
    EXPECT_EQ(Main::Instance->loadedSceneIndex(), 1);
}

// The world's left end: hard swings of a long blade beside its wall, from as high as the
// knight ever comes there, once pried the knight over or through it into the void.
struct WallSwings {
    const char* name;
    // Stage index the game is booted with, through StageManager::s_resetStage.
    int form;
    Vec3 from;
    struct Hold {
        // Left empty, the knight is not walked and only the sword turns.
        std::optional<KeyCode> walk;
        KeyCode turn;
        double seconds;
    };
    // Played in order with no frame in between: the keys of one hold go up and those of the next
    // go down before the next frame runs, even where both use the same key.
    std::vector<Hold> holds;
};

// GoogleTest finds this through the type of the argument, so it has to stay in the namespace of
// WallSwings. Failure messages then show the name instead of the raw bytes of the struct.
void PrintTo(const WallSwings& c, std::ostream* os) { *os << c.name; }

class WorldsLeftEnd : public Areas, public ::testing::WithParamInterface<WallSwings> {
protected:
    // The stage has to be set before the base SetUp boots the game, or the level would start with
    // another blade.
    void SetUp() override {
        StageManager::s_resetStage = GetParam().form;
        Areas::SetUp();
    }
    // The static outlives the test, and a value left in it would start the next game at this
    // stage.
    void TearDown() override { StageManager::s_resetStage = 0; }
};

// Tracks the leftmost x over the whole run, because a knight who went through the wall and came
// back would pass a check of the last position alone.
TEST_P(WorldsLeftEnd, HoldsTheLongBladesHardestSwings) {
    const WallSwings& c = GetParam();
    Play();
    Frames(0.5);
    PlayerController::Instance->TeleportPlayer(c.from);
    float leftmost = knightX();
    const auto watch = [&](double seconds) {
        for (int i = 0; i < FramesIn(seconds); ++i) {
            engine().RunFrame();
            // Beyond x 100 the knight is in the side cave, whose mouth stands by the wall.
            if (knightX() < 100) leftmost = std::min(leftmost, knightX());
        }
    };
    for (const WallSwings::Hold& h : c.holds) {
        if (h.walk) session.input().Inject(InputEvent::KeyDown(*h.walk));
        session.input().Inject(InputEvent::KeyDown(h.turn));
        watch(h.seconds);
        session.input().Inject(InputEvent::KeyUp(h.turn));
        if (h.walk) session.input().Inject(InputEvent::KeyUp(*h.walk));
    }
    // Two seconds without keys give a knight pushed out at the last moment time to fall, which the
    // height check then sees.
    watch(2.0);
    Shot(std::string("left_end_") + c.name);
    // The cases start between x -12.59 and -12.78, so the knight may move less than 1.5 units
    // further left.
    EXPECT_GT(leftmost, -14) << c.name << ": the knight got past the wall";
    EXPECT_GT(knight().transform().position().y, -1) << c.name << ": the knight fell";
}

using K = KeyCode;
// In back_back_on, at stage 4, the sword turns left for 0.75 s, then the knight walks left for
// 1.11 s still turning left, then for 1.33 s turning right: 3.19 s of holds before the 2 s of
// rest. Start point, stage and times together make the swing, so changing one of them tests a
// different one.
INSTANTIATE_TEST_SUITE_P(
    Level, WorldsLeftEnd,
    ::testing::Values(
        WallSwings{"back_then_on", 3, {-12.64f, 6.65f, 0}, {{K::A, K::LeftArrow, 1.11}, {K::D, K::RightArrow, 0.88}}},
        WallSwings{"back_back_on", 4, {-12.78f, 7.04f, 0},
                   {{{}, K::LeftArrow, 0.75}, {K::A, K::LeftArrow, 1.11}, {K::A, K::RightArrow, 1.33}}},
        WallSwings{"short_then_long", 3, {-12.59f, 7.14f, 0}, {{K::A, K::LeftArrow, 0.3}, {{}, K::LeftArrow, 1.15}}}),
    [](const ::testing::TestParamInfo<WallSwings>& info) { return std::string(info.param.name); });

// The pit on the first stage is shallow enough for the shortest blade to climb out of, from
// wherever in it the knight lands: against the far wall, one vault, and on.
class FirstPit : public Areas, public ::testing::WithParamInterface<float> {};

// The parameter is the x at which the knight is put down, close above the floor of the pit.
TEST_P(FirstPit, LetsTheShortestBladeOut) {
    Play();
    Frames(0.5);
    PlayerController::Instance->TeleportPlayer({GetParam(), -0.95f, 0});
    Frames(0.5);
    // Without this check a knight who had landed outside the pit would pass by simply walking on.
    ASSERT_LT(knight().transform().position().y, -0.5f) << "in the pit";
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    Frames(0.8);
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    // D is up while the sword turns, so the vault comes from the blade alone; walking resumes once
    // the turn has ended.
    session.input().Inject(InputEvent::KeyDown(KeyCode::RightArrow));
    Frames(1.3);
    session.input().Inject(InputEvent::KeyUp(KeyCode::RightArrow));
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    Frames(1.5);
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    // Both checks are needed: the x shows that he is past the far side, and the height that he is
    // back at ground level.
    EXPECT_GT(knightX(), 8.5f) << "from " << GetParam();
    EXPECT_GT(knight().transform().position().y, -0.1f) << "from " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Level, FirstPit, ::testing::Values(6.4f, 7.0f, 7.6f));

class TouchControls : public Areas {
protected:
    // Cleared before the boot so that the panel starts hidden even if an earlier test has touched
    // the screen.
    void SetUp() override {
        MobileControlsUI::s_touchSeen = false;
        Areas::SetUp();
    }
    void TearDown() override { MobileControlsUI::s_touchSeen = false; }
    GameObject& panel() { return *MobileControlsUI::Instance->_panel; }
    // Touches are given in window coordinates, so the button's window rectangle is reduced to its
    // middle: x 900 with a width of 120 gives 960.
    Vec2 Centre(Component& b) {
        const Rect r = engine().GetService<UiEventSystem>()->WindowRect(b.gameObject());
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // shift moves the touch off the centre, so that two fingers can rest on one button at
    // different points.
    void Touch(int64_t finger, HoldableButton& b, Vec2 shift = {0, 0}) {
        session.input().Inject(InputEvent::TouchBegin(finger, Centre(b) + shift));
    }
    // The finger's id ties this to its TouchBegin; the position is the button's centre even if the
    // touch began beside it.
    void Lift(int64_t finger, HoldableButton& b) { session.input().Inject(InputEvent::TouchEnd(finger, Centre(b))); }
};

TEST_F(TouchControls, HiddenOnTheDesktopUntilATouchThenTwoFingersPlay) {
    // On a mobile platform the panel would not have to wait for a touch, so the checks below hold
    // for the desktop alone.
    ASSERT_FALSE(Application::IsMobile());
    Play();
    ASSERT_NE(MobileControlsUI::Instance.get(), nullptr);
    EXPECT_FALSE(panel().activeSelf()) << "a player on a keyboard never sees them";
    Frames(1.0);
    EXPECT_FALSE(panel().activeSelf());

    // This point lies off the buttons; the finger that slides off the walk button further down
    // goes to the same place.
    session.input().Inject(InputEvent::TouchBegin(9, {960, 300}));
    engine().RunFrame();
    session.input().Inject(InputEvent::TouchEnd(9, {960, 300}));
    engine().RunFrame();
    EXPECT_TRUE(panel().activeSelf()) << "the first touch brings them up";

    MobileControlsUI& ui = *MobileControlsUI::Instance;
    PlayerController& pc = *PlayerController::Instance;
    const float startX = knightX();
    Touch(1, *ui._moveRight);
    Frames(0.5);
    EXPECT_TRUE(ui._moveRight->Pressed());
    EXPECT_GT(knightX(), startX + 0.5f) << "a finger on the walk button walks";
    Touch(2, *ui._swordRight);
    Frames(0.2);
    EXPECT_TRUE(pc.isRightPressed());
    EXPECT_TRUE(pc.isSwordRightPressed()) << "walking and turning the sword at once";
    // Turning the sword runs through the joint's motor: the right button must switch it on with a
    // positive speed.
    EXPECT_TRUE(pc._sword->_swordJoint->useMotor());
    EXPECT_GT(pc._sword->_swordJoint->motor().motorSpeed, 0);
    Shot("touch_two_fingers");

    // Finger 3 comes down before finger 1 is lifted, so the button is held throughout and must not
    // let go with the first finger.
    Touch(3, *ui._moveRight, {20, 0});  // a second finger on the walk button
    engine().RunFrame();
    Lift(1, *ui._moveRight);
    engine().RunFrame();
    EXPECT_TRUE(pc.isRightPressed()) << "two fingers on one button count once";
    session.input().Inject(InputEvent::TouchMove(3, {960, 300}));  // slides off
    engine().RunFrame();
    EXPECT_FALSE(pc.isRightPressed()) << "a finger sliding off lets go at once";
    EXPECT_TRUE(pc.isSwordRightPressed());
    Lift(2, *ui._swordRight);
    engine().RunFrame();
    EXPECT_FALSE(pc.isSwordRightPressed());
    // A tap on the brazier button returns to the checkpoint like R.
    Button* checkpoint = nullptr;
    // The button is looked up by the name of its object among the panel's direct children, so
    // renaming it or nesting it deeper fails the check below.
    for (Transform* t : panel().transform().children())
        if (t->gameObject().name() == "Checkpoint") checkpoint = t->gameObject().GetComponent<Button>();
    ASSERT_NE(checkpoint, nullptr);
    // The knight has to stand well away from the checkpoint, or the last check would pass without
    // the button doing anything.
    ASSERT_GT(knightX(), pc._checkPointPos.x + 0.5f);
    // A frame runs between the touch and the lift, so the button gets the press and the release in
    // separate frames.
    session.input().Inject(InputEvent::TouchBegin(4, Centre(*checkpoint)));
    engine().RunFrame();
    session.input().Inject(InputEvent::TouchEnd(4, Centre(*checkpoint)));
    Frames(0.8);
    EXPECT_NEAR(knightX(), pc._checkPointPos.x, 0.05f);
}

class TouchForcedOff : public TouchControls {
protected:
    // Set before the boot, so the setting already holds while the game and its controls start.
    void SetUp() override {
        Application::SetTouchControls(Application::TouchControls::Off);
        TouchControls::SetUp();
    }
    // The setting is shared by the whole process, so it goes back to Auto for the tests that
    // follow.
    void TearDown() override {
        Application::SetTouchControls(Application::TouchControls::Auto);
        TouchControls::TearDown();
    }
};

// The same touch brings the panel up in the test above, so Off must be what keeps it hidden.
TEST_F(TouchForcedOff, ATouchDoesNotBringThemUp) {
    Play();
    session.input().Inject(InputEvent::TouchBegin(9, {960, 300}));
    engine().RunFrame();
    EXPECT_FALSE(panel().activeSelf());
}

class CaveStartedOnItsOwn : public test::BootedGame {
protected:
    // Set in the constructor because GoogleTest calls SetUp, where the game boots, only after it.
    CaveStartedOnItsOwn() { firstScene = kSideCave; }
    // The scene to load is static too; reset, it does not carry over into the next test's boot.
    void TearDown() override { Main::s_sceneToLoad = 0; }
};

// No exit leads here, so the game has to choose an entry point itself: 0, at x 280.
TEST_F(CaveStartedOnItsOwn, BootsTheGameAndPutsThePlayerAtEntryPointZero) {
    Frames(0.5);
    ASSERT_NE(Main::Instance.get(), nullptr);
    EXPECT_EQ(Main::Instance->loadedSceneIndex(), kSideCave);
    EXPECT_NEAR(PlayerController::Instance->_playerActor->transform().position().x, kCaveEntryX, 0.1f);
}

}  // namespace
}  // namespace hk
