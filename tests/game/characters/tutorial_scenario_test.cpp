// The first stage's prompts, played the way a newcomer starts the game (scene 0, the title, a
// key) and judged by what is drawn: each prompt's plate in the rendered frame, where the level
// put it, is there once the knight reaches its place and gone once the move is done.

#include "game/characters/tutorial_trigger.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/pause_button_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "game/ui/text_ui.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/toggle.h"
#include "support/booted_game.h"

#include <algorithm>
#include <functional>
#include <string>

namespace hk {
namespace {

struct Look {
    float plate = 0;  // share of the region drawn in the plate's dark brown
    float words = 0;  // share drawn in the words' cream or the keys' gold
};

class TutorialScenario : public test::BootedGame {
protected:
    void SetUp() override {
        BootedGame::SetUp();
        Frames(1.2);  // the title is up
    }

    PlayerActor& knight() { return *PlayerController::Instance->_playerActor; }
    float X() { return knight().transform().position().x; }

    /// The prompt the level names so.
    TutorialTrigger& Prompt(const std::string& name) {
        for (const auto& go : engine().objects())
            if (go->name() == name)
                if (auto* t = go->GetComponent<TutorialTrigger>()) return *t;
        ADD_FAILURE() << "no prompt named " << name;
        static TutorialTrigger none;
        return none;
    }

    /// Draws the current frame and reads the prompt's plate in it: the inner part of the plate's
    /// rectangle on screen, where the level placed it.
    Look Read(const std::string& name) {
        session.render().SetDrawOnlyScreenshots(false);
        engine().RunFrame();
        session.render().SetDrawOnlyScreenshots(true);
        SurfacePtr frame = session.render().CaptureFrame();
        TutorialTrigger& prompt = Prompt(name);
        if (!frame || !prompt._text) return {};
        const SpriteRenderer* plate = prompt._text->_backdrop.get();
        const Camera* camera = Camera::Main();
        if (!plate || !camera) return {};
        const Vec3 at = plate->transform().position();
        const Vec2 half = plate->size() * Vec2(plate->transform().lossyScale()) * 0.5f * 0.8f;
        const Vec2 a = session.render().WorldToOutput(*camera, at - Vec3(half, 0));
        const Vec2 b = session.render().WorldToOutput(*camera, at + Vec3(half, 0));
        const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x))), x1 = std::min(frame->w, static_cast<int>(std::max(a.x, b.x)));
        const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y))), y1 = std::min(frame->h, static_cast<int>(std::max(a.y, b.y)));
        int all = 0, dark = 0, light = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const auto* p = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
                ++all;
                if (p[0] < 80 && p[1] < 62 && p[2] < 56 && p[0] >= p[2]) ++dark;
                else if (p[0] > 200 && p[1] > 160 && p[2] > 80) ++light;
            }
        if (all == 0) return {};  // out of the view
        return {static_cast<float>(dark) / all, static_cast<float>(light) / all};
    }
    bool Showing(const std::string& name) {
        const Look l = Read(name);
        return l.plate > 0.5f && l.words > 0.02f;
    }
    bool Hidden(const std::string& name) { return Read(name).plate < 0.05f; }

    void Down(KeyCode k) { session.input().Inject(InputEvent::KeyDown(k)); }
    void Up(KeyCode k) { session.input().Inject(InputEvent::KeyUp(k)); }
    /// Plays frames until `done` holds or `seconds` pass; false on the time running out.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = FramesIn(seconds); i > 0; --i) {
            if (done()) return true;
            engine().RunFrame();
        }
        return done();
    }
    bool WalkTo(float x, double seconds = 4) {
        Down(KeyCode::D);
        const bool there = Until([&] { return X() >= x; }, seconds);
        Up(KeyCode::D);
        return there;
    }
};

// The knight starts under the title, meets each prompt in the order the level teaches its moves
// and does what it says; the walking prompt waits for the run to begin.
TEST_F(TutorialScenario, EachFirstStagePromptFadesInAtItsPlaceAndOutOnceDone) {
    Tap(KeyCode::Space);
    Frames(1.5);
    EXPECT_TRUE(Hidden("Prompt: walk")) << "it waits for the title to go";
    Frames(1.6);
    EXPECT_TRUE(Showing("Prompt: walk"));
    Shot("tutorial_walk");

    ASSERT_TRUE(WalkTo(-1.6f)) << "walked to " << X();
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: walk")) << "walked on: done";
    EXPECT_TRUE(Showing("Prompt: the step"));
    Shot("tutorial_step");

    // Up the step as the prompt says: walk into it and hold the right arrow.
    Down(KeyCode::D);
    Down(KeyCode::RightArrow);
    EXPECT_TRUE(Until([&] { return X() > 0.4f && knight().transform().position().y > 0.9f; }, 3)) << X();
    Up(KeyCode::RightArrow);
    EXPECT_TRUE(Until([&] { return X() > 2.7f; }, 3)) << X();
    Up(KeyCode::D);
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the step")) << "up the step: done";
    EXPECT_TRUE(Showing("Prompt: the blade's side"));
    Shot("tutorial_blade_side");

    // Walk on to the pit: the blade's side is done with, the running vault shown.
    ASSERT_TRUE(WalkTo(4.2f));
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the blade's side"));
    EXPECT_TRUE(Showing("Prompt: the running vault"));
    Shot("tutorial_vault");

    // A run-up from the step's foot, and the vault a knight's height before the edge.
    Down(KeyCode::A);
    Until([&] { return X() <= 2.5f; }, 2);
    Up(KeyCode::A);
    Frames(0.3);
    Down(KeyCode::D);
    Until([&] { return X() >= 4.4f; }, 2);  // presses from 3.8 to 5.0 all land over the pit
    Down(KeyCode::RightArrow);
    Frames(1.5);
    Up(KeyCode::RightArrow);
    EXPECT_TRUE(Until([&] { return X() > 9.0f && knight()._isGrounded(); }, 3)) << "over the pit: " << X();
    Up(KeyCode::D);
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the running vault")) << "over the pit: done";
    EXPECT_TRUE(Showing("Prompt: the wall"));
    Shot("tutorial_wall");

    // Against the wall, the right arrow held until the knight is up.
    Down(KeyCode::D);
    Until([&] { return X() >= 11.3f; }, 2);
    Down(KeyCode::RightArrow);
    EXPECT_TRUE(Until([&] { return X() > 12.3f && knight().transform().position().y > 1.2f; }, 4)) << X();
    Up(KeyCode::RightArrow);
    EXPECT_TRUE(Until([&] { return X() > 15.5f; }, 3)) << X();
    Up(KeyCode::D);
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the wall")) << "up the wall: done";
    EXPECT_TRUE(Showing("Prompt: the braziers"));
    Shot("tutorial_braziers");

    // On to the dragon; the sword swung up into its nose as the knight reaches its chest.
    // The blade swung forward on the way: a knight walking slowly with it dragging behind catches
    // on the join of the stage's floor and the room's.
    Down(KeyCode::D);
    Down(KeyCode::RightArrow);
    ASSERT_TRUE(Until([&] { return X() >= 28.5f; }, 10)) << X();
    Up(KeyCode::RightArrow);
    Up(KeyCode::D);
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the braziers")) << "walked on: done";
    EXPECT_TRUE(Showing("Prompt: the dragon"));
    Shot("tutorial_dragon");
    Down(KeyCode::D);
    Until([&] { return X() >= 31; }, 8);
    Down(KeyCode::RightArrow);
    ASSERT_TRUE(Until([] { return StageManager::Instance->_stageComplete; }, 4)) << "the dragon poked";
    Up(KeyCode::RightArrow);
    Up(KeyCode::D);
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the dragon")) << "poked: done";

    // Back at the start with a longer blade: what the knight has learnt is not told again.
    ASSERT_TRUE(Until([] { return StageManager::Instance->_activeStage == 1 && PlayerController::Instance->_allowControl; }, 8));
    Frames(3);
    EXPECT_TRUE(Hidden("Prompt: walk"));
    ASSERT_TRUE(WalkTo(-1.6f));
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the step"));
    Shot("tutorial_after_respawn");
}

// A runner switches the prompts off in the settings: none shows, though the knight goes where
// they are; switched on again, the one the knight stands in shows.
TEST_F(TutorialScenario, TheOptionHidesEveryPromptAndBringsBackTheOneUp) {
    const auto setOption = [&](bool on) {
        Tap(KeyCode::Escape);
        Frames(0.8);
        ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
        PauseScreenUI::Instance->_tutorialPromptsToggle->SetIsOn(on);  // as a click on it does
        Tap(KeyCode::Escape);
        Frames(0.8);
    };
    Tap(KeyCode::Space);
    setOption(false);
    Frames(2.5);
    EXPECT_TRUE(Hidden("Prompt: walk"));
    ASSERT_TRUE(WalkTo(-1.6f));
    Frames(1.2);
    EXPECT_TRUE(Hidden("Prompt: the step"));
    EXPECT_TRUE(Hidden("Prompt: walk"));
    setOption(true);
    EXPECT_TRUE(Showing("Prompt: the step"));
    EXPECT_TRUE(Hidden("Prompt: walk")) << "passed while hidden: done all the same";
}

}  // namespace
}  // namespace hk
