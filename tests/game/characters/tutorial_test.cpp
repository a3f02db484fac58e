// Tutorial prompts: when they show and complete, what completes them, the key names they
// carry and the option that hides them.

#include "game/characters/tutorial_complete_trigger.h"
#include "game/characters/tutorial_prompts.h"
#include "game/characters/tutorial_trigger.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/flow/sword_trigger.h"
#include "game/player/player_controller.h"
#include "game/player/prompt_keys.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/physics/box_collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace hk {
namespace {

// Drives tutorial prompts without a level, stepping an engine at a fixed 60 frames a second and
// reading the alpha, text and enabled state of the label and plate. The fixture builds the
// knight's collider, the controller whose bindings the prompts name and, on request, a wired
// prompt. Tests call the trigger methods directly, so no physics overlap is needed, then run
// frames to let a fade play out. The started event, the prompts option and the device in use are
// reached through statics rather than the fixture, so a test that changes the option has to put it
// back.
class Tutorial : public ::testing::Test {
protected:
    Tutorial() : engine(test::FixedFrames(1.0 / 60.0)) {
        input = engine.AddService(std::make_unique<InputService>(engine));
        controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        body = engine.CreateObject("knight")->AddComponent<BoxCollider>();
        engine.RunFrame();
    }

    /// A prompt whose label reads `text` over a plate of alpha 0.8.
    TutorialTrigger* Prompt(const std::string& text = "Walk on") {
        // Creation and wiring share one batch, so `_visibleOnAwake`, the backdrop and the text are
        // all set by the time it ends. Each prompt made here is named "prompt", which the test of
        // repeated loading relies on.
        engine.BeginCreationBatch();
        GameObject* labelGo = engine.CreateObject("label");
        labelGo->AddComponent<TextLabel>(text);
        auto* plate = engine.CreateObject("plate", &labelGo->transform())->AddComponent<SpriteRenderer>();
        plate->SetColor({0, 0, 0, 0.8f});
        auto* ui = labelGo->AddComponent<TextUI>();
        ui->_visibleOnAwake = false;
        ui->_backdrop = plate;
        auto* prompt = engine.CreateObject("prompt")->AddComponent<TutorialTrigger>();
        prompt->_text = ui;
        engine.EndCreationBatch();
        return prompt;
    }

    static TextLabel& Label(TutorialTrigger* p) { return *p->_text->gameObject().GetComponent<TextLabel>(); }
    static SpriteRenderer& Plate(TutorialTrigger* p) { return *p->_text->_backdrop; }
    /// Drawn and fully faded in.
    static bool Up(TutorialTrigger* p) {
        // Not the opposite of `Gone`: halfway through a fade, or with the label disabled by the
        // option, both are false.
        return Label(p).gameObject().activeSelf() && Label(p).enabled() && Label(p).alpha() > 0.99f;
    }
    static bool Gone(TutorialTrigger* p) { return !Label(p).gameObject().activeSelf(); }
    // Rounds to whole frames: 1.1 seconds is 66, six more than the one-second fade takes.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 60))); }
    void Press(KeyCode key) {
        // Down and up get a frame each, so the press is seen as held for one frame before its
        // release.
        input->Inject(InputEvent::KeyDown(key));
        engine.RunFrame();
        input->Inject(InputEvent::KeyUp(key));
        engine.RunFrame();
    }

    // Declared first, so it is destroyed last; the pointers below are borrowed from it.
    Engine engine;
    InputService* input = nullptr;
    PlayerController* controller = nullptr;
    Collider* body = nullptr;
};

TEST_F(Tutorial, ADefaultPromptShowsOnEntryFadesOnExitAndNeverReturns) {
    TutorialTrigger* p = Prompt();
    EXPECT_TRUE(Gone(p)) << "hidden until shown";
    p->OnTriggerEnter(*body);
    Seconds(0.5);
    EXPECT_NEAR(Label(p).alpha(), 0.5f, 0.05f) << "a one-second fade";
    // Half of the plate's own 0.8; a plate that took the label's alpha would read 0.5 here.
    EXPECT_NEAR(Plate(p).color().a, 0.4f, 0.05f) << "the plate fades with it, to its own alpha";
    Seconds(0.6);
    EXPECT_TRUE(Up(p));
    EXPECT_FLOAT_EQ(Plate(p).color().a, 0.8f);
    p->OnTriggerExit(*body);
    Seconds(0.5);
    EXPECT_FALSE(Gone(p)) << "fading out";
    Seconds(0.6);
    EXPECT_TRUE(Gone(p));
    EXPECT_TRUE(p->_completed);
    p->OnTriggerEnter(*body);
    Seconds(2);
    EXPECT_TRUE(Gone(p)) << "a completed prompt never shows again";
}

TEST_F(Tutorial, ItsFlagsDecideWhatShowsItAndWhatCompletesIt) {
    struct Case {
        const char* name;
        bool onGameState, onEntry, completeOnExit;
        bool upAfterStart, upAfterEntry, upAfterExit;
    };
    // The last three columns are the expected `Up` after the start event, the entry and the exit.
    // The third row stays up to the end because its exit doesn't complete it; the fourth has
    // nothing to show it, so it is down throughout.
    const Case cases[] = {
        {"default", false, true, true, false, true, false},
        {"at the start", true, true, true, true, true, false},
        {"start only, kept on exit", true, false, false, true, true, true},
        {"never on entry", false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        TutorialTrigger* p = Prompt();
        p->_showOnGameState = c.onGameState;
        p->_showOnEntry = c.onEntry;
        p->_completeOnExit = c.completeOnExit;
        EventManager::onGameStarted.Dispatch();
        Seconds(1.1);
        EXPECT_EQ(Up(p), c.upAfterStart) << c.name;
        p->OnTriggerEnter(*body);
        Seconds(1.1);
        EXPECT_EQ(Up(p), c.upAfterEntry) << c.name;
        p->OnTriggerExit(*body);
        Seconds(1.1);
        EXPECT_EQ(Up(p), c.upAfterExit) << c.name;
        GameObject::Destroy(&p->gameObject());
    }
}

TEST_F(Tutorial, AtTheStartItWaitsItsDelayBeforeTheFadeIn) {
    TutorialTrigger* p = Prompt();
    p->_showOnGameState = true;
    p->_showDelay = 2;
    EventManager::onGameStarted.Dispatch();
    // Still hidden at 1.9 of the 2 seconds; the next wait ends at 3.1, past the delay and the
    // one-second fade together.
    Seconds(1.9);
    EXPECT_TRUE(Gone(p));
    Seconds(1.2);
    EXPECT_TRUE(Up(p));
}

TEST_F(Tutorial, ACompletionBeforeThePromptShowedLeavesItToShowAndBeCompletedLater) {
    TutorialTrigger* p = Prompt();
    p->_completeOnExit = false;
    auto* done = engine.CreateObject("done")->AddComponent<TutorialCompleteTrigger>();
    done->_target = p;
    // The prompt isn't up yet, so this completion must be dropped. The same trigger is entered
    // again below and has to work then, so it can't spend itself on the first entry.
    done->OnTriggerEnter(*body);
    EXPECT_FALSE(p->_completed);
    p->OnTriggerEnter(*body);
    Seconds(1.1);
    EXPECT_TRUE(Up(p));
    p->OnTriggerExit(*body);
    Seconds(1.1);
    EXPECT_TRUE(Up(p)) << "it waits for its goal";
    done->OnTriggerEnter(*body);
    Seconds(1.1);
    EXPECT_TRUE(Gone(p));
}

TEST_F(Tutorial, TheSwordInTheDragonCompletesItsPrompt) {
    TutorialTrigger* p = Prompt();
    // With completion on exit off, the sword trigger is what has to complete it.
    p->_completeOnExit = false;
    auto* trigger = engine.CreateObject("sword trigger")->AddComponent<SwordTrigger>();
    trigger->_tutorial = p;
    p->OnTriggerEnter(*body);
    Seconds(1.1);
    trigger->OnTriggerEnter(*body);
    Seconds(1.1);
    EXPECT_TRUE(Gone(p));
    EXPECT_TRUE(p->_completed);
}

TEST_F(Tutorial, KeyNamesFollowTheBindingsAndTheDeviceInUse) {
    TutorialTrigger* p = Prompt("Walk {0} {1}, swing {2} {3}, back {4}");
    const auto key = [](const char* name) { return std::string("<color=#F7D77A>[") + name + "]</color>"; };
    // Makes the keyboard the device in use, whatever was used before, so the names expected below
    // are the keyboard's.
    Press(KeyCode::Space);
    p->Show();
    EXPECT_EQ(Label(p).text(), "Walk " + key("A") + " " + key("D") + ", swing " + key("\u2190") + " " +
                                   key("\u2192") + ", back " + key("R"));
    // The prompt isn't shown again after the change; one frame must be enough to rewrite the text
    // already up.
    controller->_swordRightKey = KeyCode::K;
    engine.RunFrame();
    EXPECT_NE(Label(p).text().find(key("K")), std::string::npos) << "a rebinding shows at once";

    Press(KeyCode::JoystickButton0);
    EXPECT_TRUE(PromptKeys::padInUse());
    // The pad has its own names: the fourth placeholder reads RB, although the keyboard binding
    // was just changed to K.
    EXPECT_EQ(Label(p).text(), "Walk " + key("D-pad \u2190") + " " + key("D-pad \u2192") + ", swing " + key("LB") +
                                   " " + key("RB") + ", back " + key("Y"));
    // The 5 key is none of the five the prompt names, so an unbound key must switch the device
    // too.
    Press(KeyCode::Alpha5);
    EXPECT_FALSE(PromptKeys::padInUse()) << "a key brings the keyboard's names back";
    EXPECT_NE(Label(p).text().find(key("K")), std::string::npos);
}

TEST_F(Tutorial, TheOptionHidesThePromptsWhileTheirStatesGoOn) {
    TutorialTrigger* p = Prompt();
    TutorialPrompts::SetEnabled(false);
    p->OnTriggerEnter(*body);
    Seconds(1.1);
    // Hidden through the components' enabled flags, while the shown state and the fade carry on.
    // That is why a single frame after switching on is enough for full alpha.
    EXPECT_TRUE(p->_shown);
    EXPECT_FALSE(Label(p).enabled());
    EXPECT_FALSE(Plate(p).enabled()) << "nothing of it is drawn";
    TutorialPrompts::SetEnabled(true);
    engine.RunFrame();
    EXPECT_TRUE(Up(p)) << "switched back on, the prompt that is up shows";
    EXPECT_TRUE(Plate(p).enabled());
    // The fallback of -1 tells a stored 1 from a setting never written.
    EXPECT_EQ(Settings().GetInt(TutorialPrompts::KEY, -1), 1);
    TutorialPrompts::SetEnabled(false);
    p->OnTriggerExit(*body);
    Seconds(1.1);
    // Shows that completion wasn't merely masked by the option, and leaves the prompts on for
    // later tests.
    TutorialPrompts::SetEnabled(true);
    engine.RunFrame();
    EXPECT_TRUE(Gone(p)) << "completed while hidden";
}

// Back from the side cave the level's prompts are made anew: one done earlier in the run stays
// done; a new run (a new Main) teaches again.
TEST_F(Tutorial, APromptDoneInThisRunStaysDoneWhenItsLevelIsLoadedAgain) {
    Main* main = engine.CreateObject("main")->AddComponent<Main>();
    TutorialTrigger* first = Prompt();
    first->OnTriggerEnter(*body);
    Seconds(1.1);
    first->OnTriggerExit(*body);
    // Destroyed straight after the exit, before its fade-out can finish, so the completion has to
    // be recorded at the exit itself.
    GameObject::Destroy(&first->gameObject());
    Seconds(1.1);
    TutorialTrigger* again = Prompt();
    again->OnTriggerEnter(*body);
    Seconds(1.1);
    EXPECT_TRUE(Gone(again));
    EXPECT_TRUE(again->_completed);
    TutorialTrigger* other = engine.CreateObject("another")->AddComponent<TutorialTrigger>();
    EXPECT_FALSE(other->_completed) << "only the one of that name";

    GameObject::Destroy(&main->gameObject());
    GameObject::Destroy(&again->gameObject());
    // Gives the old Main and prompt a frame to go before the next Main is made. The new prompt has
    // the same name, so only the change of Main can explain its showing.
    engine.RunFrame();
    engine.CreateObject("main")->AddComponent<Main>();
    TutorialTrigger* nextRun = Prompt();
    nextRun->OnTriggerEnter(*body);
    Seconds(1.1);
    EXPECT_TRUE(Up(nextRun)) << "a restart teaches again";
}

}  // namespace
}  // namespace hk
