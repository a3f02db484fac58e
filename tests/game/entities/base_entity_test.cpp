/*
 * These tests run BaseEntity's hit points, frame steps, entity list, delayed calls and flicker on
 * an Engine set up for 60 frames a second. A Probe appends a word to a shared log for each step it
 * is given, so a test can check order as well as count. Make builds the probes; after that a test
 * either triggers the steps by hand or lets the engine run frames. The list of entities is static
 * and shared by all tests, so those that check its contents clear it first.
 */
#include "game/entities/base_entity.h"
#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

// Records what Main's passes would make it do.
class Probe : public BaseEntity {
public:
    // The overrides use this without a null check, so it must be set before the first step; Make
    // does that while the object is still inactive.
    std::vector<std::string>* log = nullptr;
    // Runs after "update" is logged, so whatever it creates shows up later in the log.
    std::function<void()> onUpdate;
    void FirstUpdate() override { log->push_back("first"); }
    void ControlledUpdate() override {
        log->push_back("update");
        if (onUpdate) onUpdate();
    }
    void ControlledFixedUpdate() override { log->push_back("fixed"); }
    void ControlledLateUpdate() override { log->push_back("late"); }
    void OnDeath() override {
        log->push_back("death");
        BaseEntity::OnDeath();
    }
};

// Walks the list the way Main does: by position, reading the length before every entry.
void UpdatePass() {
    // An index survives the vector reallocating when an update adds an entity; an iterator would
    // not.
    for (size_t i = 0; i < BaseEntity::s_allEntities.size(); ++i) BaseEntity::s_allEntities[i]->TriggerUpdate();
}

class Entities : public ::testing::Test {
protected:
    Entities() : engine(Config()) {}
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }
    // Deactivating the object before adding the component holds creation back until
    // SetActive(true). Health is filled from _maxHP at creation, so setting the maximum later
    // would leave _hp at the old value.
    Probe* Make(int maxHp) {
        auto* go = engine.CreateObject("entity");
        go->SetActive(false);
        auto* p = go->AddComponent<Probe>();
        p->log = &log;
        p->_maxHP = maxHp;
        go->SetActive(true);  // created now, with its level values in place
        return p;
    }
    // Declared before the engine and therefore destroyed after it: probes keep a pointer to this
    // log for as long as they live.
    std::vector<std::string> log;
    Engine engine;
};

TEST_F(Entities, HitPointRules) {
    struct Case {
        int maxHp, damage;
        int hpAfter;
        bool dies;
    };
    // 10 damage against 10 is lethal, 9 leaves 1, and 25 stops at 0 instead of -15. A maximum of
    // -1 makes an entity that damage cannot touch: WillDie(100) is true for it, yet its health
    // stays at -1 and no death is logged.
    const Case cases[] = {{10, 10, 0, true}, {10, 9, 1, false}, {10, 25, 0, true}, {-1, 100, -1, false}};
    for (const auto& c : cases) {
        log.clear();
        Probe* p = Make(c.maxHp);
        // The source writes to the same log, so a count of 1 also shows that dealing the damage
        // gave it no step.
        Probe* source = Make(5);
        EXPECT_EQ(p->_hp, c.maxHp) << "created alive at full health";
        EXPECT_EQ(p->WillDie(c.damage), c.damage >= c.maxHp) << "asked before dealing damage";
        p->TakeDamage(c.damage, source, true);
        EXPECT_EQ(p->_hp, c.hpAfter) << c.maxHp << "/" << c.damage;
        EXPECT_EQ(p->_isAlive(), !c.dies);
        EXPECT_EQ(p->_sourceOfDeath.get(), c.dies ? source : nullptr);
        EXPECT_EQ(log.size(), c.dies ? 1u : 0u);
    }
}

TEST_F(Entities, HealingAndReviving) {
    Probe* p = Make(10);
    p->TakeDamage(4, nullptr, false);
    p->Heal(100);
    EXPECT_EQ(p->_hp, 10) << "never above the maximum";
    p->TakeDamage(10, nullptr, false);
    p->Heal(5);
    EXPECT_EQ(p->_hp, 0) << "no healing at 0";
    p->TakeDamage(3, nullptr, false);
    EXPECT_EQ(p->_hp, 0) << "no damage below 0";
    p->TriggerRevive();
    EXPECT_EQ(p->_hp, 10);
    // Down to 6 of 10: TriggerRevive leaves that alone because the entity lives, while Revive
    // refills it without asking.
    p->TakeDamage(4, nullptr, false);
    p->TriggerRevive();
    EXPECT_EQ(p->_hp, 6) << "a living entity is not revived";
    p->Revive();
    EXPECT_EQ(p->_hp, 10);
}

TEST_F(Entities, DeadEntitiesGetNoStepsAndFirstUpdateWaitsForLife) {
    Probe* p = Make(3);
    p->Kill();
    p->TriggerUpdate();
    p->TriggerFixedUpdate();
    p->TriggerLateUpdate();
    // The empty log also shows that Kill does not go through OnDeath, which would have added
    // "death".
    EXPECT_TRUE(log.empty());
    p->TriggerRevive();
    p->TriggerUpdate();
    p->TriggerUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "update", "update"}));
}

TEST_F(Entities, AnEntityMadeDuringThePassIsUpdatedInIt) {
    BaseEntity::s_allEntities.clear();
    Probe* spawner = Make(1);
    spawner->onUpdate = [&] {
        spawner->onUpdate = nullptr;
        Make(1);
    };
    UpdatePass();
    // The spawner logs its pair and adds a second probe at index 1; the pass then reads a length
    // of 2 and reaches it.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "update", "first", "update"}));
    EXPECT_EQ(BaseEntity::s_allEntities.size(), 2u);
}

TEST_F(Entities, TheListFollowsCreationAndDestruction) {
    BaseEntity::s_allEntities.clear();
    Probe* a = Make(1);
    Probe* b = Make(1);
    Probe* c = Make(1);
    EXPECT_EQ(BaseEntity::s_allEntities, (std::vector<BaseEntity*>{a, b, c}));
    // Destruction is carried out during the next frame, so b can still be used on the following
    // line.
    GameObject::Destroy(&b->gameObject());
    b->gameObject().SetActive(false);
    EXPECT_EQ(BaseEntity::s_allEntities.size(), 3u) << "hidden or doomed, it stays until destroyed";
    engine.RunFrame();
    EXPECT_EQ(BaseEntity::s_allEntities, (std::vector<BaseEntity*>{a, c}));

    // A subclass that destroys its object before the base's creation step never entered the list.
    class Refuser : public BaseEntity {
        void OnCreate() override { GameObject::Destroy(&gameObject()); }
    };
    engine.CreateObject("refuser")->AddComponent<Refuser>();
    engine.RunFrame();
    // Removing an entity that was never listed must leave the entries of a and c in place.
    EXPECT_EQ(BaseEntity::s_allEntities.size(), 2u);
}

TEST_F(Entities, DelayCallWaitsForALaterFrameAndDiesWithItsObject) {
    Probe* p = Make(1);
    int called = 0;
    p->DelayCall([&] { ++called; }, 0);
    EXPECT_EQ(called, 0) << "never inside the call";
    engine.RunFrame();
    EXPECT_EQ(called, 1);
    // Half a second is 30 frames. The object is switched off after 10, and the 60 frames that
    // follow go well past the time the call was due.
    p->DelayCall([&] { ++called; }, 0.5f);
    engine.RunFrames(10);
    p->gameObject().SetActive(false);
    p->gameObject().SetActive(true);
    engine.RunFrames(60);
    EXPECT_EQ(called, 1) << "deactivation drops it";
}

TEST_F(Entities, FlickerStaysSolidThenAlternatesAndEndsOpaque) {
    Probe* p = Make(1);
    auto* sprite = p->gameObject().AddComponent<SpriteRenderer>();
    p->_sprite = sprite;
    p->Flicker(0);
    EXPECT_FLOAT_EQ(sprite->color().a, 1);

    engine.RunFrame();
    p->Flicker(1);
    std::vector<float> alphas;
    // 70 frames are about 1.17 s, enough to see the one-second flicker finish.
    for (int i = 0; i < 70; ++i) {
        engine.RunFrame();
        alphas.push_back(sprite->color().a);
    }
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(alphas[static_cast<size_t>(i)], 1) << "solid for 0.2 s, frame " << i;
    int changes = 0;
    // Indices 15 to 54 give 40 comparisons, so 40 changes mean each frame differed from the one
    // before. The range keeps clear of the solid start, 12 frames long, and of the end near frame
    // 60.
    for (size_t i = 15; i < 55; ++i) changes += alphas[i] != alphas[i - 1];
    EXPECT_EQ(changes, 40) << "then on and off every frame";
    EXPECT_FLOAT_EQ(alphas.back(), 1) << "and opaque at the end";
}

}  // namespace
}  // namespace hk
