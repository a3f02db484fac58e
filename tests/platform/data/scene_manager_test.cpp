/*
 * Drives a SceneManager through a running Engine and checks when a scene's objects appear, which
 * scene is active and what a load or unload takes away. A valid load or unload request is carried
 * out in a later RunFrame, so the tests ask, run a frame and then read the returned operation. The
 * test components and a loaded callback write to one shared StepJournal, so creation, destruction
 * and notification can be compared as a single sequence. The fixture brings up scene 0 and empties
 * the journal before a test body runs.
 */
#include "data_test_types.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/time.h"
#include "platform/data/scene_manager.h"

#include <gtest/gtest.h>
#include "support/fixed_frames.h"

namespace hk::test {
namespace {

using Lines = std::vector<std::string>;

EngineConfig FixedFrames() { return test::FixedFrames(0.02); }

class SceneManagerTest : public ::testing::Test {
protected:
    // The test types go into the registry before a scene is read, because building a scene's
    // objects needs their component types. The scene list has to be loaded before a scene can be
    // picked from it by index.
    SceneManagerTest() : assets(FixtureRoot(), registry), engine(FixedFrames()) {
        RegisterTestTypes(registry);
        scenes = engine.AddService(std::make_unique<SceneManager>(engine, assets));
        std::string error;
        EXPECT_TRUE(scenes->LoadSceneList("scenes/scenes.json", error)) << error;
        EXPECT_TRUE(scenes->LoadFirstScene(0, error)) << error;
        // Subscribed once the first scene is in. The frame and the clear that follow remove what
        // that scene's start-up wrote, so a test's journal begins empty.
        scenes->SubscribeLoaded([](SceneHandle s, LoadSceneMode m) {
            StepJournal().push_back("loaded " + std::to_string(s.buildIndex()) +
                                    (m == LoadSceneMode::Single ? " single" : " additive"));
        });
        engine.RunFrame();
        StepJournal().clear();
    }

    // Returns the first live object of that name, or null. Objects marked for destruction are
    // skipped, so after a reload the name gives the new Main and not one on its way out.
    GameObject* Find(const std::string& name) {
        for (const auto& o : engine.objects())
            if (o->name() == name && !o->isDestroying()) return o.get();
        return nullptr;
    }

    // Loads in the default mode, which is additive, and needs one frame to finish. The create and
    // loaded entries stay in the journal, so a test that compares the journal afterwards clears it
    // first.
    SceneHandle LoadLevel1() {
        auto op = scenes->LoadSceneAsync("level1");
        engine.RunFrame();
        EXPECT_TRUE(op->isDone());
        return op->scene();
    }

    // Members are built in this order and destroyed in reverse: the library is handed the
    // registry, and the manager inside the engine is handed the library, so the engine has to go
    // first.
    TypeRegistry registry;
    AssetLibrary assets;
    ScopedLogCapture quiet;  // sprites have no resolver here
    Engine engine;
    // Owned by the engine through AddService; this pointer is good for as long as the engine
    // lives.
    SceneManager* scenes = nullptr;
};

TEST_F(SceneManagerTest, FirstSceneIsActiveWithBuildIndexZero) {
    const SceneHandle active = scenes->ActiveScene();
    EXPECT_EQ(active.buildIndex(), 0);
    EXPECT_EQ(active.id(), engine.activeScene());
    ASSERT_NE(Find("Main"), nullptr);
    EXPECT_EQ(scenes->SceneOf(*Find("Main")), active);
    EXPECT_EQ(SceneManager::Find(), scenes);
}

TEST_F(SceneManagerTest, AdditiveLoadCompletesOnALaterFrameAndNotifiesBeforeStarting) {
    const SceneHandle before = scenes->ActiveScene();
    auto op = scenes->LoadSceneAsync("level1");
    // Asking creates nothing yet: Hero is still absent until the frame runs.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Find("Hero"), nullptr);

    engine.RunFrame();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_EQ(op->scene().buildIndex(), 1);
    // Both creates stand before the notice and no start has run, so a loaded subscriber meets
    // objects that are built but not started. Hero.start appears one frame later.
    EXPECT_EQ(StepJournal(), (Lines{"Hero.create", "Buddy.create", "loaded 1 additive"}));
    EXPECT_EQ(scenes->ActiveScene(), before) << "additive loads never change the active scene";
    ASSERT_NE(Find("Hero"), nullptr);
    EXPECT_EQ(scenes->SceneOf(*Find("Hero")), op->scene());
    EXPECT_EQ(Find("Sword")->scene(), op->scene().id());

    engine.RunFrame();
    EXPECT_EQ(StepJournal(), (Lines{"Hero.create", "Buddy.create", "loaded 1 additive", "Hero.start"}))
        << "the disabled Captain does not start";
}

TEST_F(SceneManagerTest, ScenesAreNamedByIndexPathOrBareName) {
    // The bare name, the path and the path with its extension all lead to index 2; an unknown name
    // gives -1.
    for (const char* name : {"level2", "scenes/level2", "scenes/level2.json"})
        EXPECT_EQ(scenes->sceneList().IndexOf(name), 2) << name;
    EXPECT_EQ(scenes->sceneList().IndexOf("level3"), -1);

    // A name that is not in the list fails at once, without a frame.
    auto missing = scenes->LoadSceneAsync("level3");
    EXPECT_TRUE(missing->isDone());
    EXPECT_TRUE(missing->failed());
    // The list has 3 scenes, so valid indices are 0 to 2. The result for 9 is read after a frame.
    auto outOfRange = scenes->LoadSceneAsync(9);
    engine.RunFrame();
    EXPECT_TRUE(outOfRange->isDone());
    EXPECT_EQ(outOfRange->error(), "no scene with build index 9 (the list has 3)");
}

TEST_F(SceneManagerTest, UnloadDestroysTheSceneIncludingObjectsParentedIntoIt) {
    const SceneHandle level = LoadLevel1();
    GameObject* drop = engine.CreateObject("drop");
    // The object was created outside the level; being a child of Hero is what makes it go down
    // with the level.
    drop->transform().SetParent(&Find("Hero")->transform());
    // A Ref turns false once its object is destroyed, so it can be tested after the unload, where
    // a raw pointer would dangle.
    const Ref<GameObject> dropRef(drop), hero(Find("Hero")), buddy(Find("Buddy"));
    // The unload goes through a copy and IsLoaded is asked with the first handle, so handles must
    // name the scene by value.
    const SceneHandle copy = level;

    auto op = scenes->UnloadSceneAsync(copy);
    EXPECT_FALSE(op->isDone());
    engine.RunFrame();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_FALSE(hero);
    EXPECT_FALSE(buddy);
    EXPECT_FALSE(dropRef);
    EXPECT_NE(Find("Main"), nullptr);
    EXPECT_FALSE(scenes->IsLoaded(level));

    auto again = scenes->UnloadSceneAsync(level);
    engine.RunFrame();
    EXPECT_TRUE(again->failed()) << "a scene unloads once";
    // With the level gone, the active scene is also the last one loaded. Unloading it fails and
    // Main stays alive.
    auto active = scenes->UnloadSceneAsync(scenes->ActiveScene());
    engine.RunFrame();
    EXPECT_TRUE(active->failed());
    EXPECT_NE(Find("Main"), nullptr);
}

TEST_F(SceneManagerTest, LoadInPlaceKeepsSurvivorsAndWorksAtTimeScaleZero) {
    LoadLevel1();
    GameObject* audio = engine.CreateObject("Audio");
    audio->SetSurvivesLoads();
    const Ref<GameObject> oldMain(Find("Main")), hero(Find("Hero")), audioRef(audio);
    const SceneHandle oldActive = scenes->ActiveScene();
    StepJournal().clear();

    // A load must finish even while game time stands still. The scale is static state, so it is
    // put back before the ASSERT below can leave the test early and hand a stopped clock to later
    // tests.
    Time::SetTimeScale(0);
    auto op = scenes->LoadSceneAsync(0, LoadSceneMode::Single);
    engine.RunFrame();
    Time::SetTimeScale(1);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();

    EXPECT_FALSE(oldMain);
    EXPECT_FALSE(hero);
    EXPECT_TRUE(audioRef);
    ASSERT_NE(Find("Main"), nullptr);
    const Lines& j = StepJournal();
    // Gives the position of an entry, or the journal's size when it is absent, so a missing
    // Main.destroy cannot count as coming first.
    const auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_LT(at("Main.destroy"), at("Main.create")) << "the old scene is gone before the new one is created";
    EXPECT_EQ(j.back(), "loaded 0 single");

    const SceneHandle active = scenes->ActiveScene();
    EXPECT_EQ(active, op->scene());
    EXPECT_EQ(active.buildIndex(), 0);
    EXPECT_NE(active, oldActive) << "each load is a new scene instance";
    // Single mode removed level 1 as well as the old scene 0, so one scene is left in the list.
    EXPECT_EQ(scenes->LoadedScenes(), std::vector<SceneHandle>{active});
}

TEST_F(SceneManagerTest, LoadInPlaceWaitsForTheFramesDestruction) {
    // Asks for the swap in the middle of an update and destroys its own object in the same frame,
    // so two kinds of destruction compete for their place in the journal.
    struct Restarter : Behaviour {
        SceneManager* scenes = nullptr;
        void OnUpdate() override {
            scenes->LoadSceneAsync(0, LoadSceneMode::Single);
            StepJournal().push_back("requested");
            GameObject::Destroy(&gameObject());
        }
        void OnDestroy() override { StepJournal().push_back("restarter.destroy"); }
    };
    GameObject* go = engine.CreateObject("restarter");
    // The pointer is set before the frame runs, since OnUpdate uses it without a check.
    go->AddComponent<Restarter>()->scenes = scenes;
    engine.RunFrame();
    EXPECT_EQ(StepJournal(), (Lines{"requested", "restarter.destroy", "Main.destroy", "Main.create", "loaded 0 single"}))
        << "the frame's own destruction comes first, then the old scene's, then the new scene";
}

TEST_F(SceneManagerTest, DestroyedSubscribersAreNotCalled) {
    GameObject* listener = engine.CreateObject("listener");
    GameObject* keeper = engine.CreateObject("keeper");
    int gone = 0, kept = 0;
    scenes->SubscribeLoaded(*listener, [&](SceneHandle, LoadSceneMode) { ++gone; });
    scenes->SubscribeLoaded(*keeper, [&](SceneHandle, LoadSceneMode) { ++kept; });
    // Adds 100 where the other callback adds 1: a final count of 1 means the kept one ran once and
    // this one never did, while 101 would mean the cancellation was lost.
    const uint32_t dropped = scenes->SubscribeLoaded(*keeper, [&](SceneHandle, LoadSceneMode) { kept += 100; });
    scenes->UnsubscribeLoaded(dropped);
    GameObject::Destroy(listener);
    // Lets the destruction of the listener complete before the load sends its notice.
    engine.RunFrame();

    LoadLevel1();
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(kept, 1);
}

// Builds its own engine because the fixture has already started on scene 0, and here scene 2 must
// come first.
TEST(SceneManagerStart, LevelSceneFirstCanSwapToSceneZero) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    AssetLibrary assets(FixtureRoot(), registry);
    ScopedLogCapture quiet;
    Engine engine(FixedFrames());
    auto* scenes = engine.AddService(std::make_unique<SceneManager>(engine, assets));
    std::string error;
    ASSERT_TRUE(scenes->LoadSceneList("scenes/scenes.json", error)) << error;
    ASSERT_TRUE(scenes->LoadFirstScene(2, error)) << error;
    EXPECT_EQ(scenes->ActiveScene().buildIndex(), 2);

    // Both requests are served in one frame, in the order made: the single load replaces scene 2
    // with scene 0, then the additive one brings in a new scene 2 behind it.
    scenes->LoadSceneAsync(0, LoadSceneMode::Single);
    scenes->LoadSceneAsync(2, LoadSceneMode::Additive);
    engine.RunFrame();
    EXPECT_EQ(scenes->ActiveScene().buildIndex(), 0);
    ASSERT_EQ(scenes->LoadedScenes().size(), 2u);
    EXPECT_EQ(scenes->LoadedScenes()[1].buildIndex(), 2);
}

}  // namespace
}  // namespace hk::test
