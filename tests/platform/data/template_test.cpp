/*
 * Checks what Instantiate makes of a loaded template: where references inside a clone point, which
 * pose and scene it gets, when it is created and started, and what happens once the library is
 * gone. The fixture registers the test types, loads one coin template and empties the shared
 * StepJournal, so the journal then shows the clones of the test alone. Instantiate is passed no
 * engine, yet an Engine must exist, since loose clones land in its active scene.
 */
#include "data_test_types.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/template.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace hk::test {
namespace {

class TemplateTest : public ::testing::Test {
protected:
    TemplateTest() : assets(FixtureRoot(), registry) {
        RegisterTestTypes(registry);
        std::string error;
        coin = assets.LoadTemplate("templates/coin.json", error);
        EXPECT_TRUE(coin) << error;
        StepJournal().clear();
    }

    TypeRegistry registry;
    AssetLibrary assets;
    Engine engine;
    TemplateRef coin;
    ScopedLogCapture quiet;  // sprites have no resolver here
};

TEST_F(TemplateTest, CloneReferencesPointIntoTheCloneAndAreSetUpBeforeReturning) {
    GameObject* a = Instantiate(coin, Vec3(1, 2, 0), QuatFromEuler({0, 0, 90}));
    EXPECT_EQ(StepJournal(), (std::vector<std::string>{"Coin.create"})) << "at-creation ran inside the clone call";
    GameObject* b = Instantiate(coin, Vec3(0, 0, 0), kIdentityRotation);
    ASSERT_TRUE(a && b);

    // Two clones are checked so that a reference left pointing at the other copy would show.
    for (GameObject* clone : {a, b}) {
        auto* k = clone->GetComponent<Knight>();
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(clone->transform().childCount(), 1);
        EXPECT_EQ(k->model(), &clone->transform().GetChild(0)->gameObject());
        EXPECT_EQ(k->buddy(), k);
        // Equal values mean the model was already linked when the creation step looked at it.
        EXPECT_EQ(k->modelAtCreate(), k->model());
        EXPECT_EQ(k->prefab(), coin) << "a template may name itself";
    }
    EXPECT_NE(a->GetComponent<Knight>()->model(), b->GetComponent<Knight>()->model());

    EXPECT_NEAR(a->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(a->transform().position().y, 2, 1e-5);
    // The angle passes through a quaternion and back, so it gets a wider tolerance than the
    // position.
    EXPECT_NEAR(EulerFromQuat(a->transform().rotation()).z, 90, 1e-3);
}

TEST_F(TemplateTest, CloneGoesUnderItsParentOrIntoTheActiveScene) {
    // Scene numbers are plain values here; no scene manager is running, so 5 and 7 need no loaded
    // scene behind them.
    engine.SetActiveScene(5);
    GameObject* loose = Instantiate(coin);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->scene(), 5);
    EXPECT_EQ(loose->transform().localPosition(), Vec3(5, 5, 0)) << "without a pose the file's pose stays";

    // The active scene is set apart from the holder's, so a 7 on the clone and its child can come
    // from the parent alone.
    engine.SetActiveScene(0);
    GameObject* holder = engine.CreateObject("holder");
    holder->SetScene(7);
    holder->transform().SetPosition({10, 0, 0});
    GameObject* child = Instantiate(coin, Vec3(11, 1, 0), kIdentityRotation, &holder->transform());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->transform().parent(), &holder->transform());
    EXPECT_EQ(child->scene(), 7);
    EXPECT_EQ(child->transform().GetChild(0)->gameObject().scene(), 7);
    // World x 11 under a holder at x 10 leaves a local x of 1.
    EXPECT_NEAR(child->transform().localPosition().x, 1, 1e-5) << "the pose is in world space";
}

TEST_F(TemplateTest, CloneStartsOnTheNextFrame) {
    Instantiate(coin);
    engine.RunFrame();
    EXPECT_EQ(StepJournal(), (std::vector<std::string>{"Coin.create", "Coin.start"}));
}

TEST_F(TemplateTest, TemplatesAreMapKeysByIdentity) {
    std::string error;
    // A different spelling of the same path has to lead to the same template, not to a second
    // copy.
    const TemplateRef again = assets.LoadTemplate("templates/./coin.json", error);
    EXPECT_EQ(again, coin);
    std::unordered_map<TemplateRef, int> pool;
    // Hash and equality must agree for both handles to reach one slot, which then counts 1 + 1 =
    // 2.
    ++pool[coin];
    ++pool[again];
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[coin], 2);
    EXPECT_FALSE(TemplateRef() == coin);
}

TEST(TemplateLifetime, CloneAfterTheLibraryIsGoneIsRefused) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Engine engine;
    // Declared outside the inner block so the handle outlives the library that produced it.
    TemplateRef coin;
    {
        AssetLibrary assets(FixtureRoot(), registry);
        std::string error;
        coin = assets.LoadTemplate("templates/coin.json", error);
    }
    // Capturing starts after the load, so the single error counted is the refusal itself.
    ScopedLogCapture log;
    EXPECT_EQ(Instantiate(coin), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "templates/coin.json"), 1);
    EXPECT_EQ(coin.path(), "templates/coin.json") << "the handle itself stays valid";
}

}  // namespace
}  // namespace hk::test
