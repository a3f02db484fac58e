// Achievement rules: which runs unlock what, what reaches the storefront, and the toasts.

#include "game/flow/achievement_manager.h"
#include "game/flow/achievement_trigger.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/achievement_toast_ui.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/text_label.h"
#include "platform/storefront/achievement_service.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace hk {
namespace {

/// Records every call in order; `owned` is what the player already has.
class RecordingService : public AchievementService {
public:
    std::vector<std::string> calls;
    std::set<std::string, std::less<>> owned;
    // The return value says that the call worked; whether the player has the achievement comes
    // back through `achieved`.
    bool GetAchievement(std::string_view name, bool& achieved) override {
        calls.push_back("get " + std::string(name));
        achieved = owned.count(name) > 0;
        return true;
    }
    bool SetAchievement(std::string_view name) override {
        calls.push_back("set " + std::string(name));
        // Remembered, so a later GetAchievement reports it as owned, as a real storefront would.
        owned.emplace(name);
        return true;
    }
    bool StoreStats() override {
        calls.push_back("store");
        return true;
    }
    bool ResetAllStats(bool achievementsToo) override {
        calls.push_back(achievementsToo ? "reset all" : "reset stats");
        if (achievementsToo) owned.clear();
        return true;
    }
    // Picks out the names that were set, in call order, by cutting the four characters of "set "
    // from the front.
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.starts_with("set ")) out.push_back(c.substr(4));
        return out;
    }
};

class Achievements : public ::testing::Test {
protected:
    Achievements() : engine(test::FixedFrames(1.0 / 60.0)) {
        // These statics outlive a test, and names left over from an earlier one would spoil the
        // check on s_unlockedNames.
        Main::Instance.reset();
        AchievementManager::Instance.reset();
        AchievementManager::s_unlockedNames.clear();
        // The engine owns the service; the pointer kept here is for reading the record and lasts
        // as long as the engine.
        service = engine.AddService(std::make_unique<RecordingService>());
        main = engine.CreateObject("main")->AddComponent<Main>();
        manager = engine.CreateObject("achievements")->AddComponent<AchievementManager>();
    }
    // The practice test leaves this at 2, which would turn runs in later tests into practice runs.
    ~Achievements() override { StageManager::s_resetStage = 0; }

    // Puts Main straight into a running game with the given playtime and ends it, so no level has
    // to be played. The call record is cleared here but `owned` is not: a caller that wants the
    // same unlocks again must clear it first.
    std::vector<std::string> EndRunAfter(float seconds) {
        service->calls.clear();
        main->_state = Main::GameState::Game;
        main->_playtime = seconds;
        main->EndGame();
        return service->Sets();
    }

    Engine engine;
    RecordingService* service;
    Main* main;
    AchievementManager* manager;
};

TEST_F(Achievements, FastRunsUnlockEveryThresholdTheyMeetLargestFirst) {
    const std::vector<std::string> sub330 = {"TIME_SUB_10", "TIME_SUB_5", "TIME_SUB_4", "TIME_SUB_3_30"};
    // 205 s is within 600, 300, 240 and 210 s but not within 180.
    EXPECT_EQ(EndRunAfter(205), sub330);
    service->owned.clear();
    EXPECT_EQ(EndRunAfter(200), sub330) << "200 s is not yet under three minutes";
    service->owned.clear();
    // Exactly 240 s still earns the four-minute one, so the limits are inclusive.
    EXPECT_EQ(EndRunAfter(240), (std::vector<std::string>{"TIME_SUB_10", "TIME_SUB_5", "TIME_SUB_4"}));
    service->owned.clear();
    auto all = sub330;
    all.push_back("TIME_SUB_3");
    EXPECT_EQ(EndRunAfter(180), all) << "three minutes or less, after the 3:30 one";
    service->owned.clear();
    // Half a second past ten minutes misses even the largest limit.
    EXPECT_TRUE(EndRunAfter(600.5f).empty());
}

TEST_F(Achievements, EachUnlockAsksThenSetsThenStores) {
    manager->UnlockAchievement(AchievementId::TIME_SUB_5);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"get TIME_SUB_5", "set TIME_SUB_5", "store"}));
    EXPECT_EQ(AchievementManager::s_unlockedNames, std::vector<std::string>{"TIME_SUB_5"});
    service->calls.clear();
    manager->UnlockAchievement(AchievementId::TIME_SUB_5);
    EXPECT_EQ(service->calls, std::vector<std::string>{"get TIME_SUB_5"}) << "already unlocked: nothing is sent";
}

TEST_F(Achievements, PracticeRunsAndUndefinedSendNothing) {
    manager->UnlockAchievement(AchievementId::UNDEFINED);
    EXPECT_TRUE(service->calls.empty());
    // Any run that began at a later stage is practice; the record stays empty, so the service is
    // not even asked what is owned.
    StageManager::s_resetStage = 2;
    EXPECT_TRUE(EndRunAfter(205).empty());
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(Achievements, ClearAllResetsAchievementsTooAndStores) {
    manager->ClearAllAchievements();
    EXPECT_EQ(service->calls, (std::vector<std::string>{"reset all", "store"}));
}

TEST_F(Achievements, NamesAreTheMemberNames) {
    EXPECT_EQ(AchievementName(AchievementId::TIME_SUB_3_30), "TIME_SUB_3_30");
    EXPECT_EQ(AchievementName(AchievementId::EXTRA_LENGTH_2_TOP_PATH), "EXTRA_LENGTH_2_TOP_PATH");
    // No member has the value 5, so the ids have gaps, and such a value gives an empty name
    // instead of a failure.
    EXPECT_EQ(AchievementName(static_cast<AchievementId>(5)), "");
}

TEST_F(Achievements, UnlocksQueueToastsWithTheirLevelDataTitles) {
    GameObject* toastGo = engine.CreateObject("toast");
    auto* toast = toastGo->AddComponent<AchievementToastUI>();
    // Builds a label under the toast's object, so it is shown and hidden together with the toast.
    // The format "{0}" makes the label's text exactly the string it is given.
    auto makeLabel = [&](const char* name, const char* format) {
        GameObject* go = engine.CreateObject(name, &toastGo->transform());
        go->AddComponent<TextLabel>(format);
        return go->AddComponent<TextUI>();
    };
    toast->_titleText = makeLabel("title", "{0}");
    toast->_descriptionText = makeLabel("description", "{0}");
    toast->_showTime = 1;
    manager->_toast = toast;
    manager->_achievements = {{AchievementId::TIME_SUB_10, "Under Ten", "Finish in 10 minutes.", {}}};
    EXPECT_FALSE(toastGo->activeSelf()) << "hidden until something is unlocked";

    // 280 s is within ten and five minutes but not four. The first toast opens at once, so one is
    // left waiting.
    EndRunAfter(280);  // two unlocks, one with an entry, one without
    EXPECT_TRUE(toastGo->activeSelf());
    EXPECT_EQ(toast->_titleText->_text->text(), "Under Ten");
    EXPECT_EQ(toast->_descriptionText->_text->text(), "Finish in 10 minutes.");
    EXPECT_EQ(toast->waiting(), 1u);
    // One toast takes 0.66 + 1 + 0.66 = 2.32 s, so after 3 s the second is on screen, and after 6
    // s both are over (4.64 s).
    engine.RunFrames(60 * 3);  // 0.66 in, 1 shown, 0.66 out
    EXPECT_EQ(toast->_titleText->_text->text(), "TIME_SUB_5") << "an id without an entry shows its name";
    engine.RunFrames(60 * 3);
    EXPECT_FALSE(toastGo->activeSelf());
    EXPECT_FALSE(toast->busy());
}

TEST_F(Achievements, ATriggerUnlocksForTheKnightsBodyWithTheRightBladeOnly) {
    // Added here and not in the fixture, as this is the one test in the group that needs overlaps.
    engine.AddService(std::make_unique<PhysicsWorld>());
    PlayerController::Instance.reset();
    StageManager::Instance.reset();
    engine.CreateObject("stages")->AddComponent<StageManager>();
    GameObject* knightGo = engine.CreateObject("knight");
    // Without gravity the knight and the sword stay where they are put while the frames run.
    knightGo->AddComponent<RigidBody>()->SetGravityScale(0);
    knightGo->AddComponent<BoxCollider>();
    auto* knight = knightGo->AddComponent<PlayerActor>();
    GameObject* swordGo = engine.CreateObject("sword");
    // Ten units above the knight, so a trigger can overlap one of them without touching the other.
    swordGo->transform().SetPosition({0, 10, 0});
    swordGo->AddComponent<RigidBody>()->SetGravityScale(0);
    swordGo->AddComponent<BoxCollider>();
    auto* sword = swordGo->AddComponent<Sword>();
    auto* pc = engine.CreateObject("player")->AddComponent<PlayerController>();
    pc->_playerActor = knight;
    pc->_sword = sword;

    // Makes a trigger box that overlaps its target from the start; the overlap is noticed when the
    // engine next runs frames, so the fields can still be set after the component is added.
    auto place = [&](Vec2 at, int required) {
        GameObject* go = engine.CreateObject("trigger");
        go->transform().SetPosition(Vec3(at, 0));
        go->AddComponent<BoxCollider>()->SetTrigger(true);
        auto* t = go->AddComponent<AchievementTrigger>();
        t->_id = AchievementId::EXTRA_DRAGON_HEAD;
        t->_requiredSwordLength = required;
        return t;
    };
    place({0, 10}, 0);   // only the sword is in it
    place({0, 0}, 1);    // the knight, with the wrong blade
    place({0, 0}, -1);   // switched off
    engine.RunFrames(3);
    EXPECT_TRUE(service->Sets().empty());
    // Same place as the two silent triggers before it and differing only in the required length,
    // so position cannot be why those did nothing.
    place({0, 0}, 0);
    engine.RunFrames(3);
    EXPECT_EQ(service->Sets(), std::vector<std::string>{"EXTRA_DRAGON_HEAD"});
    // Static pointers: cleared so that later tests do not start with the ones made here.
    PlayerController::Instance.reset();
    StageManager::Instance.reset();
}

}  // namespace
}  // namespace hk
