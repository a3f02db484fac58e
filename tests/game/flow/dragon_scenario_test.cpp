// The dragon on the real level data, played headless: the greeting, only the blade firing a
// sword trigger, and the end sequence taking the knight back to the start on the next stage.

#include "game/characters/black_smith.h"
#include "game/flow/achievement_manager.h"
#include "game/characters/dialog_ui.h"
#include "game/flow/dragon.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/flow/sword_trigger.h"
#include "game/animation/sprite_animator.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "platform/physics/collider.h"
#include "platform/render/text_label.h"
#include "support/booted_game.h"

namespace hk {
namespace {

// Boots the game for each test and plays it with injected keys and teleports, so the outcomes
// depend on the real level data, collisions and timing. SetUp leaves the title with Space and then
// fetches the knight, the dragon and the controller from their singletons. A blade hit sets
// _stageComplete, which stays set while the end sequence runs and is cleared when the next stage
// opens; active stage and sword length rise together. The tests therefore advance time in fixed
// portions counted from the hit and check what should be true at each point.
class DragonScenario : public test::BootedGame {
protected:
    // The list is static and a completed stage adds to it; left filled, it would break the
    // comparison with a single name in a later test of the same process.
    ~DragonScenario() override { AchievementManager::s_unlockedNames.clear(); }

    void SetUp() override {
        BootedGame::SetUp();
        // The key is pressed after these frames and the state is asserted at once. A failed
        // assertion here keeps the test body from running on pointers that were not set.
        engine().RunFrames(75);
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
        pc = PlayerController::Instance.get();
        knight = pc->_playerActor.get();
        dragon = Dragon::Instance.get();
        ASSERT_NE(dragon, nullptr);
        ASSERT_NE(BlackSmith::Instance.get(), nullptr);
    }

    // A missing dialog or label counts as silent instead of crashing. The label must also be
    // visible through all its parents, and the text must match in full, line breaks included.
    static bool Speaking(BaseActor* actor, const std::string& line) {
        DialogUI* ui = actor->_dialogUI.get();
        TextLabel* label = ui ? ui->_text.get() : nullptr;
        return label && label->gameObject().activeInHierarchy() && label->text() == line;
    }
    /// World x of the dragon's chest.
    float ChestX() const { return dragon->transform().position().x; }
    // Local height, so it does not change when the whole room moves to the next stage.
    float HeadY() const { return dragon->_head->transform().localPosition().y; }

    PlayerController* pc = nullptr;
    PlayerActor* knight = nullptr;
    Dragon* dragon = nullptr;
};

TEST_F(DragonScenario, TheBladeCompletesStageZeroAndTheKnightStartsStageOneWithALongerSword) {
    StageManager* stages = StageManager::Instance.get();
    ASSERT_EQ(stages->_activeStage, 0);
    // Triggers are looked up by stage number, so there has to be one for each stage.
    ASSERT_EQ(dragon->_swordTriggers.size(), stages->_stages.size());
    EXPECT_FLOAT_EQ(HeadY(), dragon->_headSleepPosition) << "asleep at first";

    // Walk up to the dragon: the greeting wakes it and slows the knight while the head rises.
    pc->TeleportPlayer({ChestX() - 8, 0.05f, 0});
    // The key stays down for 1.2 + 2.6 + 2.0 = 5.8 s: through the crawl, past the return to full
    // speed, and on until the dragon's body stops the knight.
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    Frames(1.2);
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 0.1f) << "crawling while the dragon wakes";
    Frames(2.6);
    EXPECT_FLOAT_EQ(knight->_maxSpeedMultiplier, 1);
    EXPECT_FLOAT_EQ(HeadY(), 0) << "awake";
    Frames(2.0);
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    EXPECT_TRUE(Speaking(dragon, "Who dares wake me? Oh.\nA knight with a toothpick."));
    Shot("dragon_greeting");
    EXPECT_LT(knight->transform().position().x, ChestX()) << "the dragon's body is solid";
    EXPECT_GT(knight->transform().position().x, ChestX() - 1.2f) << "the knight stands at its chest";

    // The knight's body alone, standing in the triggers on the dragon's back, fires none.
    Collider* blade = pc->_sword->_model->GetComponent<Collider>();
    ASSERT_NE(blade, nullptr);
    const Vec3 chest = knight->transform().position();
    // With the blade off, the knight's body is all that can overlap the triggers, so a completed
    // stage could be blamed on nothing else.
    blade->SetEnabled(false);
    pc->TeleportPlayer({ChestX() + 0.3f, 1.55f, 0});
    Frames(0.5);
    EXPECT_FALSE(stages->_stageComplete) << "the Player layer does not reach a sword trigger";
    // No frame runs between switching the blade on and teleporting away, so it is not simulated
    // among the triggers on the back.
    blade->SetEnabled(true);
    pc->TeleportPlayer(chest);
    Frames(0.3);
    EXPECT_FALSE(stages->_stageComplete);

    // The blade swung forward into the dragon fires the stage's trigger.
    session.input().Inject(InputEvent::KeyDown(KeyCode::RightArrow));
    // Stops on the frame of the hit, so the times below count from there; 90 frames is the limit
    // if the blade never reaches.
    for (int i = 0; i < 90 && !stages->_stageComplete; ++i) engine().RunFrame();
    session.input().Inject(InputEvent::KeyUp(KeyCode::RightArrow));
    ASSERT_TRUE(stages->_stageComplete);
    // Start of the measurement: the waits of 1, 2 and 3 s below add up to the 6 s checked at the
    // end.
    const float timeAtHit = Main::Instance->_playtime;
    EXPECT_TRUE(dragon->_swordTriggers[0]->_activated);
    EXPECT_EQ(AchievementManager::s_unlockedNames, std::vector<std::string>{"COMPLETE_STAGE_1"}) << "the stage's achievement";
    Frames(1.0);
    EXPECT_TRUE(Speaking(dragon, dragon->_swordTriggers[0]->_dialog));
    EXPECT_FALSE(pc->_allowControl);
    Shot("dragon_bubble");
    Frames(2.0);
    EXPECT_TRUE(dragon->_fireAnimator->gameObject().activeSelf()) << "fire";
    EXPECT_FALSE(knight->_isAlive()) << "burnt";
    EXPECT_FALSE(blade->enabled()) << "the sword goes with the knight: nothing to hit";
    EXPECT_LT(pc->_sword->transform().lossyScale().y, 0.05f) << "nor to see";
    Shot("dragon_fire");

    Frames(3.0);  // 6 s after the hit: the sequence has ended
    EXPECT_FALSE(stages->_stageComplete);
    EXPECT_EQ(stages->_activeStage, 1);
    EXPECT_TRUE(stages->_stages[1]->activeSelf()) << "stage 1 is open";
    EXPECT_EQ(pc->_sword->length(), 1) << "form 1";
    EXPECT_TRUE(knight->_isAlive());
    EXPECT_TRUE(pc->_allowControl);
    EXPECT_TRUE(blade->enabled()) << "the sword came back with the knight";
    EXPECT_FLOAT_EQ(pc->_sword->transform().lossyScale().x, 1);
    EXPECT_NEAR(knight->transform().position().x, pc->_respawnPos.x, 0.3f) << "back at the start";
    EXPECT_FLOAT_EQ(dragon->transform().position().x - ChestX(), 0);
    // The room stands two spacings along on stage 1 and the dragon 4 further on inside it; a
    // spacing of 30 would give 64.
    EXPECT_NEAR(dragon->transform().position().x, stages->_stageSpacing * 2 + 4, 1e-3) << "the room moved on";
    EXPECT_FLOAT_EQ(HeadY(), dragon->_headSleepPosition) << "asleep again";
    EXPECT_FALSE(dragon->_fireAnimator->gameObject().activeSelf());
    EXPECT_TRUE(Speaking(BlackSmith::Instance.get(), dragon->_swordTriggers[0]->_blackSmithDialog));
    EXPECT_NEAR(Main::Instance->_playtime - timeAtHit, 6.0f, 0.05f) << "the run timer ran throughout";
    Shot("blacksmith_line");
}

TEST_F(DragonScenario, BehindTheDragonTheRoomEndsInAWallOnFirmGround) {
    pc->TeleportPlayer({ChestX() + 6, 0.05f, 0});
    // Walking right from 6 behind the chest, the knight would pass 8 well within this time if
    // nothing stood in the way.
    Hold(KeyCode::D, 3.0);
    const Vec3 at = knight->transform().position();
    EXPECT_LT(at.x, ChestX() + 8) << "the wall stops the knight";
    EXPECT_NEAR(at.y, 0, 0.1f) << "on the ground";
    Shot("dragon_wall");
}

TEST_F(DragonScenario, EveryStageCompletesInTurnAndTheLastEndsTheRun) {
    StageManager* stages = StageManager::Instance.get();
    const int count = static_cast<int>(stages->_stages.size());
    for (int stage = 0; stage < count; ++stage) {
        ASSERT_EQ(stages->_activeStage, stage);
        ASSERT_EQ(pc->_sword->length(), stage);
        // At the chest with the blade upright, then swung forward: this stage's blade reaches.
        pc->TeleportPlayer({ChestX() - 1.5f, 0.05f, 0});
        session.input().Inject(InputEvent::KeyDown(KeyCode::D));
        Frames(1.0);
        session.input().Inject(InputEvent::KeyUp(KeyCode::D));
        pc->TeleportPlayer(knight->transform().position());
        Frames(0.2);
        // Without this check a stage completed by merely walking up would pass for one completed
        // by the swing.
        ASSERT_FALSE(stages->_stageComplete) << "stage " << stage << ": the upright blade stays clear";
        Shot("dragon_stage_" + std::to_string(stage));
        session.input().Inject(InputEvent::KeyDown(KeyCode::RightArrow));
        for (int i = 0; i < 90 && !stages->_stageComplete; ++i) engine().RunFrame();
        session.input().Inject(InputEvent::KeyUp(KeyCode::RightArrow));
        ASSERT_TRUE(stages->_stageComplete) << "stage " << stage;
        EXPECT_TRUE(dragon->_swordTriggers[static_cast<size_t>(stage)]->_activated);
        // Long enough for the sequence to end, so the assertions at the top of the loop find the
        // next stage open and the sword one longer. After the last stage it covers the time until
        // the run ends.
        Frames(6.0);
    }
    // The last hit opens no further stage: with three stages the number stays at 2, and
    // _stageComplete stays set as well.
    EXPECT_EQ(stages->_activeStage, count - 1);
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Ending) << "the last dragon ends the run";
    EXPECT_TRUE(stages->_stageComplete);
    Frames(2.0);
    Shot("dragon_run_end");
}

}  // namespace
}  // namespace hk
