// Where am I: the banner names the stage, the dragon's room or the place the knight enters,
// once it is well inside, and only while a run is under way.

#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/stage_banner.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/render/text_label.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hk {
namespace {

// A small level without the real data: three stages, a dragon room, a knight and the banner,
// stepped at a fixed 60 frames a second.
class Banner : public ::testing::Test {
protected:
    Banner() : engine(test::FixedFrames(1.0 / 60.0)) {
        // The batch lets the fields below be set before the components start up, as they would be
        // in a loaded scene.
        engine.BeginCreationBatch();
        main = engine.CreateObject("main")->AddComponent<Main>();
        knight = engine.CreateObject("knight")->AddComponent<PlayerActor>();
        auto* pc = engine.CreateObject("player")->AddComponent<PlayerController>();
        pc->_playerActor = knight;
        GameObject* stagesGo = engine.CreateObject("stages");
        stages = stagesGo->AddComponent<StageManager>();
        for (int i = 0; i < 3; ++i) stages->_stages.emplace_back(engine.CreateObject("stage", &stagesGo->transform()));
        stages->_dragonRoom = engine.CreateObject("room");
        GameObject* go = engine.CreateObject("banner");
        banner = go->AddComponent<StageBanner>();
        // The x at which each stage begins, in rising order and parallel to _stageNames.
        banner->_stageStarts = {-14, 26, 56};
        banner->_stageNames = {"The Meadow", "The Pines", "The Ruins"};
        banner->_roomName = "The Dragon's Lair";
        banner->_showDelay = 1;
        GameObject* label = engine.CreateObject("name", &go->transform());
        // The label is a template, and the banner's text takes the place of {0}.
        label->AddComponent<TextLabel>("{0}");
        banner->_text = label->AddComponent<TextUI>();
        banner->_text->_visibleOnAwake = false;
        engine.EndCreationBatch();
    }

    void At(float x) {
        knight->transform().SetPosition({x, 0, 0});
        engine.RunFrame();
    }
    // Rounds to whole frames, so 0.7 s gives 42 even if the product lands just below it.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 60))); }
    // More than half opaque counts as shown, which spares the tests the exact length of the fade.
    bool Says(const std::string& name) {
        const TextLabel* label = banner->_text->gameObject().GetComponent<TextLabel>();
        return label->gameObject().activeSelf() && label->alpha() > 0.5f && label->text() == name;
    }
    bool Quiet() { return !banner->_text->gameObject().activeSelf(); }

    Engine engine;
    Main* main = nullptr;
    PlayerActor* knight = nullptr;
    StageManager* stages = nullptr;
    StageBanner* banner = nullptr;
};

TEST_F(Banner, AreasAreTheStagesUpToTheActiveOneThenTheRoom) {
    struct Case {
        int active;
        float x;
        int area;
    };
    // The areas end at the active stage, and what follows is the room, numbered 3 after the stages
    // 0 to 2. With stage 0 active, 25.9 is still stage 0 but 26 is the room; with stage 1 active
    // the same 26 is stage 1. An x of -20, before the first start, counts as stage 0.
    const Case cases[] = {{0, -20, 0}, {0, 25.9f, 0}, {0, 26, 3}, {0, 90, 3}, {1, 26, 1}, {1, 57, 3}, {2, 57, 2}};
    for (const Case& c : cases) {
        stages->SetStage(c.active);
        EXPECT_EQ(banner->AreaAt(c.x), c.area) << "active " << c.active << ", x " << c.x;
    }
    EXPECT_EQ(banner->AreaName(1), "Stage 2 \u00b7 The Pines");
    EXPECT_EQ(banner->AreaName(3), "The Dragon's Lair");
    banner->_stageStarts.clear();
    banner->_placeName = "The Side Cave";
    EXPECT_EQ(banner->AreaName(banner->AreaAt(5)), "The Side Cave") << "a scene without stages is one place";
}

// A single run told in order, where each step relies on the area named before it.
TEST_F(Banner, ItNamesEachNewAreaOnceWellInsideAndOnlyInARun) {
    main->_state = Main::GameState::Title;
    At(0);
    Seconds(0.5);
    EXPECT_TRUE(Quiet()) << "nothing under the title";
    main->_state = Main::GameState::Game;
    EventManager::onGameStarted.Dispatch();
    // 0.9 s is just under the _showDelay of 1, and the 0.7 s that follow go past it with time to
    // fade in.
    Seconds(0.9);
    EXPECT_TRUE(Quiet()) << "the start waits for the title to slide away";
    Seconds(0.7);
    EXPECT_TRUE(Says("Stage 1 \u00b7 The Meadow"));
    Seconds(3);
    EXPECT_TRUE(Quiet()) << "for a moment only";

    stages->SetStage(1);
    // The join is at 26. Being 0.3 inside is not enough to be named, while 0.6 is.
    At(26.3f);
    Seconds(0.6);
    EXPECT_TRUE(Quiet()) << "on the join: not yet inside";
    At(26.6f);
    Seconds(0.6);
    EXPECT_TRUE(Says("Stage 2 \u00b7 The Pines"));
    At(26.2f);
    Seconds(0.6);
    EXPECT_TRUE(Says("Stage 2 \u00b7 The Pines")) << "a step back over the join changes nothing";
    // Stage 1 is still the active one, so everything from 56 on is the room.
    At(60);
    Seconds(0.6);
    EXPECT_TRUE(Says("The Dragon's Lair"));

    main->_state = Main::GameState::Ending;
    // Long enough for the room's name to fade, so that Quiet afterwards speaks for the new
    // position.
    Seconds(4);
    At(0);
    Seconds(0.6);
    EXPECT_TRUE(Quiet()) << "the run is over";
}

}  // namespace
}  // namespace hk
