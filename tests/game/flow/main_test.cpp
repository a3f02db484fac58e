/*
 * Drives Main through its states on a bare engine with no scene loaded, and checks what each state
 * lets through. The fixture builds one Main with two screens and an entity that counts its update
 * passes, then tests inject input, run whole frames and read the state and counts. Instance, the
 * lap totals, the time scale and the start event are static, so they outlive a single test and the
 * fixture or the test puts them back.
 */
#include "game/entities/base_entity.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/ui/base_screen_ui.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Tallies the three passes apart, so a test can tell which of them ran in a given frame.
class Counter : public BaseEntity {
public:
    int updates = 0, fixed = 0, late = 0;
    void ControlledUpdate() override { ++updates; }
    void ControlledFixedUpdate() override { ++fixed; }
    void ControlledLateUpdate() override { ++late; }
};

struct StartListener {
    int heard = 0;
    void OnGameStarted() { ++heard; }
};

class MainLoop : public ::testing::Test {
protected:
    // Instance and the lap figures are cleared first because an earlier test may have left them
    // set. Main and both screens are created and wired inside one batch, so the references are in
    // place before the batch ends.
    MainLoop() : engine(Config()) {
        Main::Instance.reset();
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
        input = engine.AddService(std::make_unique<InputService>(engine));
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("main");
        main = go->AddComponent<Main>();
        hud = engine.CreateObject("hud")->AddComponent<BaseScreenUI>();
        title = engine.CreateObject("title")->AddComponent<BaseScreenUI>();
        main->_gameHUD = hud;
        main->_titleScreen = title;
        counter = engine.CreateObject("entity")->AddComponent<Counter>();
        engine.EndCreationBatch();
        EventManager::onGameStarted.Register(&listener, &StartListener::OnGameStarted);
    }
    // The event is static and holds the listener's address, so it must let go before the fixture's
    // members are destroyed.
    ~MainLoop() override { EventManager::onGameStarted.Unregister(&listener, &StartListener::OnGameStarted); }

    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 1.0 / 50.0;  // one physics step per frame
        return c;
    }
    // Runs exactly one frame with the key down. The release is injected after that frame, so it
    // waits for the next one.
    void Press(KeyCode key) {
        input->Inject(InputEvent::KeyDown(key));
        engine.RunFrame();
        input->Inject(InputEvent::KeyUp(key));
    }

    StartListener listener;
    Engine engine;
    // The raw pointers from here on point at things the engine owns, valid only while it keeps
    // them.
    InputService* input;
    Main* main;
    BaseScreenUI* hud;
    BaseScreenUI* title;
    Counter* counter;
};

TEST_F(MainLoop, LoadingThenTitleThenGameOnAKey) {
    EXPECT_FALSE(hud->gameObject().activeSelf()) << "the HUD is hidden at creation";
    Press(KeyCode::Space);  // during Loading: lost, not remembered
    // Press already ran one frame, so this makes 49 frames of 0.02 s, or 0.98 s, just short of the
    // change. Two more give 1.02 s, which leaves room for rounding at exactly 1 s.
    engine.RunFrames(48);
    EXPECT_EQ(main->_state, Main::GameState::Loading);
    engine.RunFrames(2);
    EXPECT_EQ(main->_state, Main::GameState::Title) << "after 1 s of frame time";
    engine.RunFrames(5);
    EXPECT_EQ(main->_state, Main::GameState::Title);

    // Fixed and late passes have been counting since Loading, so the checks compare against these
    // values and not against zero.
    const int updates = counter->updates, fixed = counter->fixed, late = counter->late;
    Press(KeyCode::A);
    EXPECT_EQ(main->_state, Main::GameState::Game);
    EXPECT_EQ(counter->updates, updates) << "no entity update in the frame that leaves the title";
    EXPECT_EQ(counter->fixed, fixed + 1) << "physics and after-frame passes run in every state";
    EXPECT_EQ(counter->late, late + 1);
    EXPECT_EQ(listener.heard, 1);
    EXPECT_TRUE(hud->gameObject().activeSelf());
    EXPECT_EQ(main->_playtime, 0) << "the next frame is the first that counts";

    // 100 frames of 0.02 s make 2 s; the tolerance absorbs the rounding of the sum.
    engine.RunFrames(100);
    EXPECT_NEAR(main->_playtime, 2.0f, 1e-4);
    EXPECT_EQ(counter->updates, updates + 100);
    Time::SetTimeScale(0);
    engine.RunFrames(30);
    EXPECT_NEAR(main->_playtime, 2.0f, 1e-4) << "the run time stands still while paused";
    Time::SetTimeScale(1);
}

TEST_F(MainLoop, CompleteCountsALapAndOnlyAPointerPressRestarts) {
    main->_state = Main::GameState::Ending;
    main->CompleteGame();
    EXPECT_EQ(Main::_lapCount, 1);
    Press(KeyCode::Space);
    EXPECT_EQ(main->_state, Main::GameState::Complete) << "keys do nothing on the completion screen";
    input->Inject(InputEvent::PointerDown(0));
    engine.RunFrame();
    EXPECT_EQ(main->_state, Main::GameState::Restarting);
}

TEST_F(MainLoop, RestartKeepsOrClearsTheLapsAndDestroysMain) {
    Main::_lapCount = 2;
    Main::_totalLapTime = 300;
    GameplayUtils::RestartGame(false);
    EXPECT_EQ(Main::_lapCount, 2);
    engine.RunFrame();
    EXPECT_FALSE(Main::Instance) << "a new scene 0 brings a new Main";
    // No Main is alive by now, so this also shows that the lap totals can be cleared without one.
    GameplayUtils::RestartGame(true);
    EXPECT_EQ(Main::_lapCount, 0);
    EXPECT_EQ(Main::_totalLapTime, 0);
}

TEST_F(MainLoop, ASecondMainChangesNothing) {
    GameObject* other = engine.CreateObject("main 2");
    // The Ref turns false once the object is destroyed, which the raw pointer could not show.
    Ref<GameObject> otherRef(other);
    other->AddComponent<Main>();
    engine.RunFrame();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(Main::Instance.get(), main);
}

TEST_F(MainLoop, EndGameLeavesPlayForTheEnding) {
    Press(KeyCode::A);  // still Loading: ignored
    // Set by hand to skip the title.
    main->_state = Main::GameState::Game;
    main->EndGame();
    EXPECT_EQ(main->_state, Main::GameState::Ending);
    const int updates = counter->updates;
    engine.RunFrame();
    EXPECT_EQ(counter->updates, updates + 1) << "entities still update in Ending";
}

}  // namespace
}  // namespace hk
