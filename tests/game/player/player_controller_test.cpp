/*
 * Tests the player controller in a small hand-built scene: how button calls and keys become
 * walking and sword commands, and how resets, counters, abilities, key bindings and pausing
 * behave. The fixture wires a controller to an actor and a hinged sword, and a listener records
 * the events it sends. Some tests call the controller's handlers directly and read its state;
 * others inject key events and run engine frames, because input is read once a frame. No stage
 * manager exists unless a test adds one, so the controller's first-frame respawn stays pending and
 * the actor keeps the place a test gives it.
 */
#include "game/player/player_controller.h"

#include "game/events/event_manager.h"
#include "game/player/player_actor.h"
#include "game/flow/stage_manager.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/time.h"
#include "platform/input/input_service.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

// The player and the sword share this layer; the ground stays off it, on the layer a new object
// gets.
constexpr int kActorLayer = 9;

// Turns each event into a line of text in order of arrival, so one comparison with a list checks
// values, order and count together, and an unexpected extra event fails it too.
struct Listener {
    std::vector<std::string> log;
    void Potions(int v) { log.push_back("potions " + std::to_string(v)); }
    void MaxPotions(int v) { log.push_back("maxPotions " + std::to_string(v)); }
    void Money(int v) { log.push_back("money " + std::to_string(v)); }
    void Unlock(AbilityId id) { log.push_back("unlock " + std::to_string(static_cast<int>(id))); }
};

// Ground with its top at y = 0, the actor standing on it at the origin, a hinged sword.
class Controller : public ::testing::Test {
protected:
    // Builds the scene without running a frame, so a test can still change settings or fields
    // before the controller's first update.
    Controller() : engine(Config()) {
        input = engine.AddService(std::make_unique<InputService>(engine));
        world = engine.AddService(std::make_unique<PhysicsWorld>());
        Layers::SetName(kActorLayer, "Actor");

        // The box is 1 high and centred at -0.5, which puts its top at y 0; at 40 wide it reaches
        // from x -20 to 20, so the checkpoint at x 7 is still over ground.
        GameObject* ground = engine.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1});

        GameObject* actorGo = engine.CreateObject("player");
        // Kept inactive until the body, the box and _maxHP are in place, so the actor never
        // becomes active half set up.
        actorGo->SetActive(false);
        actorGo->SetLayer(kActorLayer);
        actorGo->AddComponent<RigidBody>()->SetFreezeRotation(true);
        actorGo->AddComponent<BoxCollider>()->SetOffset({0, 0.5f});
        actor = actorGo->AddComponent<PlayerActor>();
        actor->_maxHP = 5;
        actorGo->SetActive(true);

        GameObject* swordGo = engine.CreateObject("sword");
        swordGo->SetLayer(kActorLayer);
        swordGo->AddComponent<RigidBody>();
        hinge = swordGo->AddComponent<HingeJoint>();
        sword = swordGo->AddComponent<Sword>();
        // The sword drives the joint it is given here; the tests read the same joint through
        // `hinge` to see which command arrived.
        sword->_swordJoint = hinge;

        controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        controller->_playerActor = actor;
        controller->_sword = sword;

        // The events are static and outlive the fixture, so each registration here needs its match
        // in the destructor; otherwise a later test would call into a destroyed listener.
        EventManager::onPlayerPotionsCountChanged.Register(&events, &Listener::Potions);
        EventManager::onPlayerMaxPotionsChanged.Register(&events, &Listener::MaxPotions);
        EventManager::onPlayerMoneyChanged.Register(&events, &Listener::Money);
        EventManager::onPlayerAbilityUnlock.Register(&events, &Listener::Unlock);
    }
    // Undoes what is shared by the whole process: event registrations, layer names and the time
    // scale. This also runs when an ASSERT ends a test early. The body runs before the members are
    // destroyed, so `events` is still valid while it is unregistered.
    ~Controller() override {
        EventManager::onPlayerPotionsCountChanged.Unregister(&events, &Listener::Potions);
        EventManager::onPlayerMaxPotionsChanged.Unregister(&events, &Listener::MaxPotions);
        EventManager::onPlayerMoneyChanged.Unregister(&events, &Listener::Money);
        EventManager::onPlayerAbilityUnlock.Unregister(&events, &Listener::Unlock);
        Layers::Reset();
        Time::SetTimeScale(1);
    }
    // Static because the constructor calls it to build `engine`, before the later members exist.
    // The fixed step lets frame counts stand for time: 60 frames are one second.
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }

    // A frame in which `key` went down; it comes up in the next frame.
    void Tap(KeyCode key) {
        input->Inject(InputEvent::KeyDown(key));
        engine.RunFrame();
        input->Inject(InputEvent::KeyUp(key));
        // A tap therefore costs two frames, which count towards any fade it starts.
        engine.RunFrame();
    }
    // One value for all four buttons, in the order left, right, sword left, sword right. Comparing
    // the whole set also catches a press that disturbs the other pair.
    struct Flags {
        bool left, right, swordLeft, swordRight;
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    Flags flags() const {
        return {controller->isLeftPressed(), controller->isRightPressed(), controller->isSwordLeftPressed(),
                controller->isSwordRightPressed()};
    }
    // The actor's ground check, as Main's physics pass runs it.
    void CheckGround() { actor->TriggerFixedUpdate(); }

    // Declared before the engine so that it is destroyed after it: an event sent while the engine
    // shuts down can't meet a dead log.
    Listener events;
    Engine engine;
    // These pointers don't own anything; the services and objects behind them belong to the engine
    // and live as long as it does.
    InputService* input = nullptr;
    PhysicsWorld* world = nullptr;
    PlayerActor* actor = nullptr;
    HingeJoint* hinge = nullptr;
    Sword* sword = nullptr;
    PlayerController* controller = nullptr;
};

// Calls the button handlers directly and runs no frame, so the flags must change within the call
// itself. Walking and sword form two separate pairs: in each, the last press wins and either
// release clears both sides.
TEST_F(Controller, PressAndReleaseFlagRules) {
    enum Op { PressLeft, PressRight, UpLeft, UpRight, SwordLeft, SwordRight, SwordUpLeft, SwordUpRight };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        Flags expected;
    };
    // The handlers named after the mouse are the sword's buttons.
    auto apply = [this](Op op) {
        switch (op) {
            case PressLeft: controller->OnPressMoveLeft(); break;
            case PressRight: controller->OnPressMoveRight(); break;
            case UpLeft: controller->OnUpMoveLeft(); break;
            case UpRight: controller->OnUpMoveRight(); break;
            case SwordLeft: controller->OnPressMouseLeft(); break;
            case SwordRight: controller->OnPressMouseRight(); break;
            case SwordUpLeft: controller->OnUpMouseLeft(); break;
            case SwordUpRight: controller->OnUpMouseRight(); break;
        }
    };
    // For example, PressRight sets right, then UpLeft clears the whole walking pair although left
    // was never pressed, leaving all four flags false.
    const Case cases[] = {
        {"move left", {PressLeft}, {true, false, false, false}},
        {"left then right walks right", {PressLeft, PressRight}, {false, true, false, false}},
        {"right then left walks left", {PressRight, PressLeft}, {true, false, false, false}},
        {"releasing left stops walking right", {PressRight, UpLeft}, {false, false, false, false}},
        {"releasing right stops walking left", {PressLeft, UpRight}, {false, false, false, false}},
        {"sword left then right", {SwordLeft, SwordRight}, {false, false, false, true}},
        {"sword right then left", {SwordRight, SwordLeft}, {false, false, true, false}},
        {"releasing either sword button", {SwordLeft, SwordUpRight}, {false, false, false, false}},
        {"sword and walk are apart", {PressLeft, SwordRight, SwordUpLeft},
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        // One release per pair is enough to start each case from all false, since a release clears
        // both sides.
        controller->OnUpMoveLeft();
        controller->OnUpMouseLeft();
        for (Op op : c.ops) apply(op);
        EXPECT_EQ(flags(), c.expected) << c.name;
    }
}

TEST_F(Controller, BoundKeysActAsTheButtons) {
    input->Inject(InputEvent::KeyDown(KeyCode::A));
    input->Inject(InputEvent::KeyDown(KeyCode::RightArrow));
    engine.RunFrame();
    EXPECT_EQ(flags(), (Flags{true, false, false, true}));

    // A is still down here. The newer key takes over the walking pair, and the sword flag from the
    // first frame stays.
    input->Inject(InputEvent::KeyDown(KeyCode::D));
    engine.RunFrame();
    EXPECT_EQ(flags(), (Flags{false, true, false, true}));

    // Unlike a direct call to OnUpMoveLeft, which would clear right as well, letting the A key go
    // must leave the walk to D.
    input->Inject(InputEvent::KeyUp(KeyCode::A));
    input->Inject(InputEvent::KeyUp(KeyCode::RightArrow));
    engine.RunFrame();
    EXPECT_EQ(flags(), (Flags{false, true, false, false})) << "D is still held";

    input->Inject(InputEvent::KeyUp(KeyCode::D));
    engine.RunFrame();
    EXPECT_EQ(flags(), (Flags{false, false, false, false}));
}

// The buttons keep their rule (a release stops both sides); a keyboard player rolls from one key
// to the other, so a release leaves the other key, still held, in force.
TEST_F(Controller, ReleasingAKeyLeavesTheHeldOppositeKeyInForce) {
    struct Step {
        KeyCode key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Step>> frames;  // the key events of each frame
        Flags expected;
    };
    using K = KeyCode;
    // What is still held decides, not just the last event. In the third case A gives left, D then
    // gives right, and letting D go brings left back because A is still down.
    const Case cases[] = {
        {"walk right, roll onto left, let right go", {{{K::D, true}}, {{K::A, true}}, {{K::D, false}}},
         {true, false, false, false}},
        {"walk left, roll onto right, let left go", {{{K::A, true}}, {{K::D, true}}, {{K::A, false}}},
         {false, true, false, false}},
        {"the key in force let go, the first one takes over", {{{K::A, true}}, {{K::D, true}}, {{K::D, false}}},
         {true, false, false, false}},
        {"both let go in one frame", {{{K::A, true}}, {{K::D, true}}, {{K::A, false}, {K::D, false}}},
         {false, false, false, false}},
        {"blade right, roll onto left, let right go",
         {{{K::RightArrow, true}}, {{K::LeftArrow, true}}, {{K::RightArrow, false}}},
         {false, false, true, false}},
        {"blade right, a short left, back to right",
         {{{K::RightArrow, true}}, {{K::LeftArrow, true}}, {{K::LeftArrow, false}}},
         {false, false, false, true}},
        {"a walk key let go leaves the blade alone",
         {{{K::RightArrow, true}, {K::A, true}}, {{K::A, false}}},
         {false, false, false, true}},
    };
    for (const Case& c : cases) {
        for (const auto& frame : c.frames) {
            // All events of a step go in before the single RunFrame, so the controller meets them
            // together; the case of two releases in one frame depends on this.
            for (const Step& step : frame)
                input->Inject(step.down ? InputEvent::KeyDown(step.key) : InputEvent::KeyUp(step.key));
            engine.RunFrame();
        }
        EXPECT_EQ(flags(), c.expected) << c.name;
        // Lets go of all four keys, held or not, so that no key carries over. The ASSERT below
        // ends the test if one does, as the later cases would then start from a wrong state.
        for (K key : {K::A, K::D, K::LeftArrow, K::RightArrow}) input->Inject(InputEvent::KeyUp(key));
        engine.RunFrame();
        ASSERT_EQ(flags(), (Flags{false, false, false, false})) << c.name;
    }
}

// Runs no frames, so the raised actor doesn't fall between steps. CheckGround has to come before
// UpdateControls after each move, because the controller goes by the result of the last ground
// check.
TEST_F(Controller, WalksOnlyOnTheGround) {
    controller->OnPressMoveRight();
    CheckGround();
    ASSERT_TRUE(actor->_isGrounded());
    controller->UpdateControls();
    EXPECT_EQ(actor->_moveDir, 1);

    // The right flag is still set from the start of the test, so a direction of 0 can come only
    // from the missing ground.
    actor->transform().SetPosition({0, 5, 0});
    CheckGround();
    ASSERT_FALSE(actor->_isGrounded());
    controller->UpdateControls();
    EXPECT_EQ(actor->_moveDir, 0) << "no air control";

    actor->transform().SetPosition({0, 0, 0});
    CheckGround();
    controller->OnPressMoveLeft();
    controller->UpdateControls();
    EXPECT_EQ(actor->_moveDir, -1);
    // The actor is grounded and left is still pressed; only the permission changes, and that alone
    // must stop the walk.
    controller->_allowControl = false;
    controller->UpdateControls();
    EXPECT_EQ(actor->_moveDir, 0);
}

// Follows a sword command to its end, the hinge motor, whose sign gives the direction. A frame has
// to run after each change, since the handlers only set flags.
TEST_F(Controller, SwordCommandFollowsButtonsAndAllowControl) {
    controller->OnPressMouseLeft();
    engine.RunFrame();
    ASSERT_TRUE(hinge->useMotor());
    EXPECT_EQ(hinge->motor().motorSpeed, -500) << "sword left turns the motor backwards";

    // Left was not released: the later press replaces it and the motor turns from -500 to 500.
    controller->OnPressMouseRight();
    engine.RunFrame();
    EXPECT_EQ(hinge->motor().motorSpeed, 500);

    controller->_allowControl = false;
    engine.RunFrame();
    EXPECT_FALSE(hinge->useMotor()) << "command 0 switches the motor off";

    // The right flag outlasted the time without control, so the motor starts again with no new
    // press.
    controller->_allowControl = true;
    engine.RunFrame();
    EXPECT_TRUE(hinge->useMotor());
    // Releases the left button although right is in force; either release clears the pair, so the
    // motor stops.
    controller->OnUpMouseLeft();
    engine.RunFrame();
    EXPECT_FALSE(hinge->useMotor());
}

TEST_F(Controller, FullResetIsReadBeforeTheCheckpoint) {
    // The x of 7 is a marker: the actor stands there only if a return to the checkpoint took
    // place.
    controller->_checkPointPos = {7, 0, 0};
    {
        // The block ends this capture before the next one starts, so the two presses are counted
        // apart. The texts, "start over" and "position reset", must match the controller's log
        // messages exactly.
        ScopedLogCapture log;
        input->Inject(InputEvent::KeyDown(KeyCode::Alpha0));
        input->Inject(InputEvent::KeyDown(KeyCode::R));
        engine.RunFrame();
        EXPECT_EQ(log.Count(LogLevel::Info, "从新开始"), 1);
        EXPECT_EQ(log.Count(LogLevel::Info, "位置重置"), 0);
    }
    EXPECT_NE(actor->transform().position().x, 7);

    // Both keys come up first, so that the tap below is a new press of R with the full reset key
    // no longer held.
    input->Inject(InputEvent::KeyUp(KeyCode::Alpha0));
    input->Inject(InputEvent::KeyUp(KeyCode::R));
    engine.RunFrame();
    ScopedLogCapture log;
    Tap(KeyCode::R);
    EXPECT_EQ(log.Count(LogLevel::Info, "位置重置"), 1);
    EXPECT_EQ(actor->transform().position().x, 7) << "without a fader the return is immediate";
}

TEST_F(Controller, SecondCheckpointPressWithinTheFadeIsIgnored) {
    ScopedLogCapture quiet;  // the fader has no overlay image here
    engine.CreateObject("fader")->AddComponent<Fader>();
    ASSERT_TRUE(Fader::Instance);
    controller->_checkPointPos = {7, 0, 0};

    Tap(KeyCode::R);
    EXPECT_TRUE(controller->_isReturningToCheckpoint);
    EXPECT_NE(actor->transform().position().x, 7) << "the move waits for the screen to be covered";
    // With the two frames of the tap this makes about 27 frames, or 0.45 s: the actor has been
    // moved, but the return still counts as running.
    engine.RunFrames(25);  // past the 0.33 s fade-out, inside the fade-in
    ASSERT_EQ(actor->transform().position().x, 7);
    ASSERT_TRUE(controller->_isReturningToCheckpoint);

    // Moves the actor off the checkpoint, so that a second return would show as x 7 again. The 60
    // frames below give the first return time to finish and a wrongly accepted one time to act.
    actor->transform().SetPosition({0, 0, 0});
    Tap(KeyCode::R);
    engine.RunFrames(60);
    EXPECT_EQ(actor->transform().position().x, 0) << "one return only";
    EXPECT_FALSE(controller->_isReturningToCheckpoint);

    Tap(KeyCode::R);
    EXPECT_TRUE(controller->_isReturningToCheckpoint) << "a later press returns again";
}

// Potions are capped at the maximum but may go below zero, while money stops at zero. The log
// shows what each event carries: the potion event gives the new count, the maximum event the
// amount added (2, not 5), and the money event -500 even though the stored money stays 0.
TEST_F(Controller, CountersClampAndAnnounce) {
    controller->_maxPotions = 3;
    controller->_potionsCount = 1;
    controller->AddPotions(5);
    EXPECT_EQ(controller->_potionsCount, 3);
    controller->AddPotions(-5);
    EXPECT_EQ(controller->_potionsCount, -2) << "capped from above only";

    controller->AddMoney(-500);
    EXPECT_EQ(controller->_money, 0);
    controller->AddMoney(30);
    EXPECT_EQ(controller->_money, 30);

    // Raises the maximum from 3 to 5 and then adds 5 to the count: -2 + 5 = 3. The potion event is
    // sent before the maximum event.
    controller->AddMaxPotions(2);
    EXPECT_EQ(controller->_maxPotions, 5);
    EXPECT_EQ(controller->_potionsCount, 3) << "adds the new capacity to -2";
    // Adding nothing still refills: 3 + 5 = 8, capped to 5. Only the potion event follows, with no
    // maximum event for a change of 0.
    controller->AddMaxPotions(0);
    EXPECT_EQ(controller->_potionsCount, 5);

    EXPECT_EQ(events.log, (std::vector<std::string>{"potions 3", "potions -2", "money -500", "money 30",
                                                    "potions 3", "maxPotions 2", "potions 5"}));
}

// Four calls give three list entries and three events, as the repeated one is ignored. The logged
// numbers are the enum's values, so renumbering the abilities breaks the last check.
TEST_F(Controller, EachAbilityUnlocksOnce) {
    controller->UnlockAbility(AbilityId::DoubleJump);
    controller->UnlockAbility(AbilityId::DoubleJump);
    controller->UnlockAbility(AbilityId::Glide);
    controller->UnlockAbility(AbilityId::Cut1);
    EXPECT_EQ(actor->_maxNumJumps, 2);
    EXPECT_TRUE(actor->_canGlide);
    EXPECT_EQ(controller->_unlockedAbilities.size(), 3u);
    EXPECT_EQ(events.log, (std::vector<std::string>{"unlock 0", "unlock 1", "unlock 200"}));
}

TEST_F(Controller, KeyBindingsAreSavedAndRestored) {
    // Stored before any frame has run, because the controller takes its bindings from the settings
    // as it starts up.
    Settings().SetInt(PlayerController::MOVE_LEFT_KEY, static_cast<int>(KeyCode::J));
    engine.RunFrame();
    EXPECT_EQ(controller->_moveLeftKey, KeyCode::J) << "restored before the first frame";
    EXPECT_EQ(controller->_fullResetKey, KeyCode::Alpha0) << "absent keys fall back";

    controller->_swordRightKey = KeyCode::L;
    controller->_checkPointKey = KeyCode::F5;
    controller->SaveKeyMapping();
    // Blanks the fields so that the values checked below can come only from the settings.
    controller->_swordRightKey = KeyCode::None;
    controller->_checkPointKey = KeyCode::None;
    controller->RestoreKeyMapping();
    EXPECT_EQ(controller->_swordRightKey, KeyCode::L);
    EXPECT_EQ(controller->_checkPointKey, KeyCode::F5);

    // Restoring the defaults must also write them to the settings: the entries saved above are
    // replaced, not just the fields.
    controller->RestoreDefaultKeyMapping();
    // Written as plain numbers, not KeyCode names, to pin the stored form: if a key's code
    // changed, bindings already saved would point to another key.
    const std::pair<const std::string*, int> stored[] = {
        {&PlayerController::MOVE_LEFT_KEY, 97},   {&PlayerController::MOVE_RIGHT_KEY, 100},
        {&PlayerController::SWORD_LEFT_KEY, 276}, {&PlayerController::SWORD_RIGHT_KEY, 275},
        {&PlayerController::CHECKPOINT_KEY, 114}, {&PlayerController::FULL_RESET_KEY, 48},
    };
    // The fallback of -1 equals none of the expected codes, so a missing entry fails too.
    for (auto [key, value] : stored) EXPECT_EQ(Settings().GetInt(*key, -1), value) << *key;
}

TEST_F(Controller, EscapeTogglesThePauseAndPauseStopsTheControls) {
    PauseButtonUI* pause = engine.CreateObject("pause")->AddComponent<PauseButtonUI>();
    // Gives the pause button a frame to start before Escape is pressed.
    engine.RunFrame();
    Tap(KeyCode::Escape);
    ASSERT_TRUE(pause->_isPaused);

    // The handler sets the flag even during the pause, but no command reaches the motor.
    controller->OnPressMouseRight();
    engine.RunFrame();
    EXPECT_FALSE(hinge->useMotor()) << "paused: nothing but Escape is read";

    // The flag set during the pause is still there, so the sword starts turning once the pause
    // ends, without another press.
    Tap(KeyCode::Escape);
    EXPECT_FALSE(pause->_isPaused);
    EXPECT_TRUE(hinge->useMotor());
}

// Until a stage manager exists, _firstUpdate stays true and each frame tries again. The first
// frame with one moves the actor to the respawn point and makes that point the checkpoint as well.
TEST_F(Controller, FirstFrameWaitsForTheStageManagerThenRespawns) {
    controller->_respawnPos = {3, 1, 0};
    engine.RunFrame();
    EXPECT_TRUE(controller->_firstUpdate);
    EXPECT_NE(actor->transform().position().x, 3);

    engine.CreateObject("stages")->AddComponent<StageManager>();
    engine.RunFrame();
    EXPECT_FALSE(controller->_firstUpdate);
    EXPECT_EQ(actor->transform().position().x, 3);
    EXPECT_EQ(controller->_checkPointPos, controller->_respawnPos);
}

TEST_F(Controller, ASecondControllerRemovesItself) {
    // Held in a Ref, which turns false once its object is destroyed; a raw pointer could not be
    // tested after that. FlushDestroyed carries out the pending removal without running a frame.
    Ref<GameObject> second = engine.CreateObject("second");
    second->AddComponent<PlayerController>();
    engine.FlushDestroyed();
    EXPECT_EQ(PlayerController::Instance.get(), controller);
    EXPECT_FALSE(second) << "its whole object goes";
}

}  // namespace
}  // namespace hk
