/*
 * Checks how a StageManager turns a stage number into open stage objects and a position for the
 * dragon room, and how it clamps numbers, starts in practice and keeps to one instance. The
 * fixture builds a small level in its own engine; the tests then call the manager directly and
 * read its fields. Instance and s_resetStage are static and outlive an engine, so they are put
 * back between tests, and a practice start must be set before the level is built.
 */
#include "game/flow/stage_manager.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

class Stages : public ::testing::Test {
protected:
    Stages() {
        StageManager::Instance.reset();
        StageManager::s_resetStage = 0;
    }
    ~Stages() override { StageManager::s_resetStage = 0; }

    StageManager* MakeLevel(int stageCount) {
        // The stages and the room are attached after AddComponent, so the batch holds the
        // manager's start back until they are in place.
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("stages");
        auto* sm = go->AddComponent<StageManager>();
        for (int i = 0; i < stageCount; ++i) {
            stages.push_back(engine.CreateObject("stage", &go->transform()));
            sm->_stages.emplace_back(stages.back());
        }
        room = engine.CreateObject("dragon room", &go->transform());
        sm->_dragonRoom = room;
        engine.EndCreationBatch();
        return sm;
    }

    Engine engine;
    std::vector<GameObject*> stages;
    GameObject* room = nullptr;
};

TEST_F(Stages, SetStageOpensTheRowUpToItAndMovesTheRoom) {
    StageManager* sm = MakeLevel(3);
    EXPECT_FALSE(stages[1]->activeSelf()) << "creation opens only the start stage";
    sm->SetStage(1);
    EXPECT_TRUE(stages[0]->activeSelf());
    EXPECT_TRUE(stages[1]->activeSelf());
    EXPECT_FALSE(stages[2]->activeSelf());
    EXPECT_FLOAT_EQ(room->transform().position().x, 60);
    EXPECT_FALSE(StageManager::s_isPractice());
}

TEST_F(Stages, StageNumbersAreClamped) {
    StageManager* sm = MakeLevel(3);
    const struct {
        int asked, active;
        float roomX;
    } cases[] = {{-4, 0, 30}, {7, 2, 90}, {2, 2, 90}};
    // With three stages the highest index is 2, so -4 becomes 0 and 7 becomes 2. The room stands
    // at 30 * (stage + 1): 30 for stage 0, 90 for stage 2.
    for (const auto& c : cases) {
        sm->SetStage(c.asked);
        EXPECT_EQ(sm->_activeStage, c.active) << c.asked;
        EXPECT_FLOAT_EQ(room->transform().position().x, c.roomX) << c.asked;
    }
    EXPECT_TRUE(sm->isLastStage());
    sm->TransitionToNextStage();
    EXPECT_EQ(sm->_activeStage, 2) << "the last stage stays the last";
}

TEST_F(Stages, PracticeStartAndTheSingleInstance) {
    StageManager::s_resetStage = 1;
    StageManager* sm = MakeLevel(3);
    EXPECT_EQ(sm->_activeStage, 1);
    EXPECT_TRUE(StageManager::s_isPractice());
    GameObject* second = engine.CreateObject("second");
    // The Ref turns false once the object is destroyed, which a raw pointer could not show.
    Ref<GameObject> secondRef(second);
    second->AddComponent<StageManager>();
    engine.RunFrame(0.02);
    EXPECT_EQ(StageManager::Instance.get(), sm);
    EXPECT_FALSE(secondRef) << "a second copy destroys itself";
}

TEST_F(Stages, OneStageIsTheLastFromTheStart) {
    StageManager* sm = MakeLevel(1);
    EXPECT_TRUE(sm->isLastStage());
    // Frees the slot, so the manager without stages is not taken for a second copy.
    StageManager::Instance.reset();
    StageManager* empty = engine.CreateObject("empty")->AddComponent<StageManager>();
    empty->SetStage(3);
    EXPECT_EQ(empty->_activeStage, 0) << "no stages: nothing to clamp to, no crash";
}

}  // namespace
}  // namespace hk
