// Cutting, stroke platforms and hazards: which cuts sever what, a cut ability's hit and cut, one
// platform at a time at the spawn point, what a hazard does to the knight and to a creature, and
// the level data these refuse.

#include "game/combat/base_projectile.h"
#include "game/combat/combat_world.h"
#include "game/combat/cut_ability.h"
#include "game/combat/destroy_on_cut.h"
#include "game/combat/refused_data.h"
#include "game/combat/hazard_area.h"
#include "game/combat/stroke_ability.h"
#include "game/events/event_manager.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/main.h"

#include <gtest/gtest.h>

#include <string>

namespace hk {
namespace {

// Kept outside the fixture because the listener is a plain function with no object to write to. It
// is shared by all the hazard cases, so each one zeroes it before registering.
int s_respawns = 0;
void CountRespawn(int) { ++s_respawns; }

class CaveRules : public test::CombatWorld {
protected:
    /// A part (a collider) with a DestroyOnCut, under `entity`'s object when one is given.
    DestroyOnCut* Cuttable(int required, BaseEntity* entity = nullptr) {
        // With an entity the part becomes a child of its object, which is how a cut on the part
        // can reach that entity. With none the part is a root object, and a cut that is strong
        // enough removes the part itself.
        GameObject* go = engine.CreateObject("vine", entity ? &entity->transform() : nullptr);
        go->AddComponent<BoxCollider>()->SetSize({0.5f, 2});
        auto* cut = go->AddComponent<DestroyOnCut>();
        cut->_requiredCutLevel = required;
        return cut;
    }
};

// A cut severs what asks for its level or less.
struct CutCase {
    // Equal levels count as enough: 1 against 1 severs and 3 against 2 severs, while 1 against 2
    // leaves the vine hanging.
    int cutLevel, required;
    bool severed;
};

class CutLevels : public CaveRules, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutLevels, ACutSeversWhatAsksForItsLevelOrLess) {
    // Held through a Ref and not a bare pointer, because the object may be gone after the cut and
    // the Ref then tests as null.
    Ref<DestroyOnCut> vine(Cuttable(GetParam().required));
    vine->Cut(GetParam().cutLevel);
    // The frame lets a removal that waits for the end of the frame take effect before the Ref is
    // read.
    Frames(1);
    EXPECT_EQ(!vine, GetParam().severed);
}

INSTANTIATE_TEST_SUITE_P(Levels, CutLevels,
                         ::testing::Values(CutCase{1, 0, true}, CutCase{1, 1, true}, CutCase{1, 2, false},
                                           CutCase{0, 0, true}, CutCase{0, 1, false}, CutCase{3, 2, true}));

TEST_F(CaveRules, ACutKillsTheEntityAPartBelongsToAndLeavesADeadOneAlone) {
    BaseEnemyActor* creature = Enemy({4, 0.01f, 0});
    Frames(1);
    Ref<DestroyOnCut> part(Cuttable(0, creature));
    part->Cut(1);
    Frames(1);
    EXPECT_FALSE(creature->_isAlive()) << "its entity dies";
    EXPECT_TRUE(part) << "the part itself is not removed";

    BaseEnemyActor* dead = Enemy({-4, 0.01f, 0});
    Frames(1);
    // Killed before the part is even made, so the cut meets an owner already dead. The level of 5
    // against a required 0 rules out a cut too weak as the reason the part stays.
    dead->TriggerKill();
    Ref<DestroyOnCut> deadPart(Cuttable(0, dead));
    deadPart->Cut(5);
    Frames(1);
    EXPECT_TRUE(deadPart) << "a dead entity's part stays";
    EXPECT_FALSE(dead->_isAlive());
}

TEST_F(CaveRules, ACutAbilityHitsLikeAWeaponAndCutsTheNearestCuttableAbove) {
    // The weapon has to exist before its bearer: Enemy hangs it under the new object while that is
    // still inactive, ahead of adding the actor.
    auto* sickle = Weapon<CutAbility>("sickle");
    sickle->_cutLevel = 1;
    sickle->_attackPower = 2;
    BaseEnemyActor* mantis = Enemy({2, 0.01f, 0}, sickle);
    Frames(1);
    // The knight is hit as by any weapon.
    const int hp0 = knight->_hp;
    // The callback is called directly, so the hit does not depend on where the two bodies stand.
    // The knight loses the sickle's _attackPower of 2.
    sickle->OnTriggerEnter(BodyOf(*knight));
    EXPECT_EQ(knight->_hp, hp0 - 2);
    // A vine hanging under a rope: the vine, the nearer one, is cut; the rope asks for too much anyway.
    Ref<DestroyOnCut> rope(Cuttable(5));
    // As a child of the rope, the vine puts two cuttables on the way up from its box. The sickle's
    // level 1 is just enough for the vine's 1 and far short of the rope's 5.
    GameObject* vineObject = engine.CreateObject("vine", &rope->transform());
    auto* vineBox = vineObject->AddComponent<BoxCollider>();
    Ref<DestroyOnCut> vine(vineObject->AddComponent<DestroyOnCut>());
    vine->_requiredCutLevel = 1;
    sickle->OnTriggerEnter(*vineBox);
    Frames(1);
    EXPECT_FALSE(vine) << "the nearest cuttable is cut";
    EXPECT_TRUE(rope) << "and only that one";
    // Weaker than the rope asks: the rope stays.
    sickle->OnTriggerEnter(*rope->gameObject().GetComponent<BoxCollider>());
    Frames(1);
    EXPECT_TRUE(rope);
    EXPECT_TRUE(mantis->_isAlive());
}

TEST_F(CaveRules, UsingTheStrokeTwiceLeavesOnePlatformAtTheSpawnPointOfTheSecondUse) {
    // The body is kinematic, so gravity leaves it where it was placed. Its life of 6 outlasts the
    // second or so this test runs, so a platform that disappears was not simply too old.
    const TemplateRef slab = Template("slab", R"({"type": "RigidBody", "_bodyType": "Kinematic"},
                                                 {"type": "BoxCollider", "_size": [2, 1]},
                                                 {"type": "BaseProjectile", "_lifeTime": 6, "_animTime": 0})");
    auto* stroke = Weapon<StrokeAbility>("brush");
    stroke->_platformPrefab = slab;
    // Without a cooldown the second use, one frame after the first, is not held back.
    stroke->_cooldownTime = 0;
    stroke->_attackImpulseForce = stroke->_attackUpImpulseForce = 0;
    GameObject* point = engine.CreateObject("slab point");
    stroke->_platformSpawnPoint = point;
    BaseEnemyActor* wisp = Enemy({0, 3, 0}, stroke);
    // Keeps the wisp in the air at height 3, where a dynamic body would fall.
    wisp->_rigidBody->SetBodyType(BodyType::Kinematic);
    Frames(1);

    point->transform().SetPosition({5, 1, 0});
    stroke->Use();
    BaseProjectile* first = stroke->_platform.get();
    ASSERT_TRUE(first);
    // The point is moved between the uses so that the platform's final position tells which use
    // placed it: (5, 1) for the first, (-3, 2) for the second.
    point->transform().SetPosition({-3, 2, 0});
    Frames(1);
    stroke->Use();
    Frames(1);
    int alive = 0;
    // An entry may be null or a dead platform, so the Ref is tested before _isAlive is asked, and
    // only live ones add to the sum.
    for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[slab]) alive += e && e->_isAlive();
    EXPECT_EQ(alive, 1) << "exactly one platform";
    ASSERT_TRUE(stroke->_platform);
    EXPECT_EQ(stroke->_platform->transform().position(), Vec3(-3, 2, 0)) << "where the point stood at the second use";
    EXPECT_EQ(stroke->_platform->_owner.get(), wisp);
    // Two uses with a pool count of 1 mean the same object served both; a fresh platform for the
    // second would make it 2.
    EXPECT_EQ(EntityPool::Count(slab), 1u) << "the killed one was handed out again";
    Frames(FramesIn(1.0));
    EXPECT_EQ(stroke->_platform->transform().position(), Vec3(-3, 2, 0)) << "it does not move";
}

// What a hazard does to whoever enters it.
struct HazardCase {
    std::string name;
    int damage;
    char who;  // 'k' the knight, 'e' a creature, 'x' an entity without hit points, 'n' no entity at all
    int hpLost;
    bool respawned;
};

class Hazards : public CaveRules, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(Hazards, HurtWhoeverEntersAndSendOnlyTheKnightBack) {
    const HazardCase& c = GetParam();
    GameObject* area = engine.CreateObject("spikes");
    area->transform().SetPosition({-20, 5, 0});  // the physics brings no one in: the test does
    area->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* hazard = area->AddComponent<HazardArea>();
    hazard->_damage = c.damage;
    BaseEnemyActor* creature = Enemy({3, 0.01f, 0});
    // The rock has a collider but no entity, for the 'n' case.
    GameObject* rock = engine.CreateObject("rock");
    rock->transform().SetPosition({-30, 5, 0});
    rock->AddComponent<BoxCollider>();
    Frames(1);
    // Written straight to the field instead of killing the knight, and before hp0 is read, so the
    // expected loss is 0.
    if (c.who == 'x') knight->_hp = 0;
    s_respawns = 0;
    const Callback<int> count(&CountRespawn);
    EventManager::RespawnPlayer.Register(count);
    // In the 'n' case this is still the knight, which checks that a rock entering costs the knight
    // nothing.
    BaseEntity* entity = c.who == 'e' ? static_cast<BaseEntity*>(creature) : knight;
    const int hp0 = entity->_hp;
    const Vec3 at = entity->transform().position();
    hazard->OnTriggerEnter(c.who == 'n' ? *rock->GetComponent<BoxCollider>() : BodyOf(*entity));
    EXPECT_EQ(hp0 - entity->_hp, c.hpLost) << c.name;
    // The knight is sent back only after its _respawnDelay, so the count is read two frames past
    // it. In the cases that expect no respawn, the same wait would catch a late one.
    Frames(FramesIn(knight->_respawnDelay) + 2);
    // The event is static and outlives this test, so a listener left on it would go on counting in
    // later ones.
    EventManager::RespawnPlayer.Unregister(count);
    EXPECT_EQ(s_respawns, c.respawned ? 1 : 0) << c.name;
    if (c.who == 'e') {
        // The tolerance leaves room for the creature to settle, as it starts 0.01 above the
        // ground.
        EXPECT_NEAR(glm::distance(creature->transform().position(), at), 0, 0.05f) << "not moved";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hazards,
    ::testing::Values(HazardCase{"the knight is hurt and sent back", 3, 'k', 3, true},
                      HazardCase{"no damage still sends the knight back", 0, 'k', 0, true},
                      HazardCase{"a knight without hit points is sent back all the same", 2, 'x', 0, true},
                      HazardCase{"a creature takes the damage and stays", 2, 'e', 2, false},
                      HazardCase{"a part of no entity meets nothing", 5, 'n', 0, false}),
    [](const ::testing::TestParamInfo<HazardCase>& info) {
        std::string s;
        // Test names may hold only letters, digits and underscores, so "no damage still..."
        // becomes "no_damage_still...". The cast is needed because isalnum is undefined for a
        // negative char.
        for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

TEST_F(CaveRules, ALitBraziersEntryBecomesTheWayBackAndOneWithoutLeavesIt) {
    // The fixture walks the entities with its own EntityLoop and has no Main, so this test makes
    // the one the braziers write to.
    Main* main = engine.CreateObject("main")->AddComponent<Main>();
    main->_entryPointId = 0;
    GameObject* a = engine.CreateObject("brazier");
    auto* plain = a->AddComponent<CheckPointTrigger>();
    GameObject* b = engine.CreateObject("brazier with a way back");
    auto* withWay = b->AddComponent<CheckPointTrigger>();
    withWay->_entryPointId = 12;
    Frames(1);
    plain->Activate();
    EXPECT_EQ(main->_entryPointId, 0) << "a brazier of its own leaves the area's way in";
    withWay->Activate();
    EXPECT_EQ(main->_entryPointId, 12);
    // Lit again after the 12 was set, which tells leaving the way back alone apart from resetting
    // it to 0.
    plain->Activate();
    EXPECT_EQ(main->_entryPointId, 12) << "the last way back stays until another is lit";
}

// Level data these refuse, with the file and the place (the test is in projectile_test.cpp).
using test::BadData;
using test::RefusedData;

// Adds cases to a suite shared with other tests, so the prefix must stay unique among its
// instantiations in one program. Some limits sit below zero: a _stock of -20000 is refused against
// -10000, while a _cost may not be negative.
INSTANTIATE_TEST_SUITE_P(
    Cave, RefusedData,
    ::testing::Values(
        BadData{R"({"type": "HazardArea", "_damage": -1})", "_damage: expected at least 0"},
        BadData{R"({"type": "HazardArea", "_damage": 100000000})", "_damage: expected at most"},
        BadData{R"({"type": "HazardArea", "_volume": 2})", "_volume: expected at most 1"},
        BadData{R"({"type": "DestroyOnCut", "_requiredCutLevel": -1})", "_requiredCutLevel: expected at least 0"},
        BadData{R"({"type": "CutAbility", "_cutLevel": 500})", "_cutLevel: expected at most 100"},
        BadData{R"({"type": "StrokeAbility", "_platformPrefab": "templates/not_a_shot.json"})",
                "expected a template with a BaseProjectile on its root object"},
        BadData{R"({"type": "CheckPointTrigger", "_entryPointId": -2})", "_entryPointId: expected at least -1"},
        BadData{R"({"type": "ShopPoint", "_cost": -5})", "_cost: expected at least 0"},
        BadData{R"({"type": "ShopPoint", "_cost": 5000000})", "_cost: expected at most"},
        BadData{R"({"type": "ShopPoint", "_stock": -20000})", "_stock: expected at least -10000"},
        BadData{R"({"type": "ShopPoint", "_stock": 10000000})", "_stock: expected at most"},
        BadData{R"({"type": "ShopPoint", "_itemSpawnForce": [0, 1e6, 0]})", "_itemSpawnForce"},
        BadData{R"({"type": "ShopPoint", "_itemPrefab": "templates/missing.json"})", "templates/missing.json"}),
    test::BadDataName);

}  // namespace
}  // namespace hk
