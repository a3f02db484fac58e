// The pool, the spawner, drop tables and the actor's steps that use them.

#include "game/characters/particle_manager.h"
#include "game/combat/base_usable.h"
#include "game/combat/base_weapon.h"
#include "game/entities/base_actor.h"
#include "game/entities/drop_table.h"
#include "game/entities/entity_pool.h"
#include "game/entities/entity_spawner.h"
#include "game/entities/pool_world.h"
#include "game/flow/scene_helper.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_emitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hk {
namespace {

// Checks the entity pool and the code that spawns through it. PoolWorld writes tiny JSON templates
// to a temporary folder and loads them; the resulting TemplateRef is the key under which
// EntityPool keeps its list of entities. Killing an entity leaves it on that list for a later
// Spawn to revive, while destroying its object takes it off. The pool is static, so the fixture
// clears it before and after a test. The drop chance tests use neither templates on disk nor the
// pool and make their own Engine.
class Pool : public test::PoolWorld {
protected:
    TemplateRef thing = Template("thing", R"({"type": "BaseEntity", "_maxHP": 2})");
    TemplateRef other = Template("other", R"({"type": "BaseEntity", "_maxHP": 7})");
};

// The list grows to a, b, e. Spawn returns the earliest dead entry on it and makes a new entity
// when none is dead, whatever the order of the deaths.
TEST_F(Pool, HandsOutTheFirstDeadOneOfItsTemplateBeforeMakingANewOne) {
    BaseEntity* a = EntityPool::Spawn(thing);
    BaseEntity* b = EntityPool::Spawn(thing);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "two living ones are two entities";
    EXPECT_TRUE(a->_isAlive() && a->_initialized());
    EXPECT_EQ(a->_prefab, thing);
    EXPECT_EQ(a->_hp, 2);
    BaseEntity* c = EntityPool::Spawn(other);
    // b dies before a, so the order of death is the reverse of the order of creation, and the next
    // Spawn of `thing` shows which one counts.
    b->TriggerKill();
    a->TriggerKill();
    BaseEntity* d = EntityPool::Spawn(other);
    EXPECT_TRUE(d != a && d != b && d != c) << "dead ones of another template are never taken";
    // Set by hand so that the 2 read after the Spawn must come from the revival.
    a->_hp = 0;
    EXPECT_EQ(EntityPool::Spawn(thing), a) << "the first made, of those that died";
    EXPECT_EQ(a->_hp, 2) << "revived to full";
    // a lives again, so the same call now passes it and takes b.
    EXPECT_EQ(EntityPool::Spawn(thing), b);
    EXPECT_EQ(EntityPool::Count(thing), 2u);
    BaseEntity* e = EntityPool::Spawn(thing);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntityPool::Count(thing), 3u) << "none dead: a new one";
    // e is third on the list and b second. The last Spawn had passed b before it made e, so a
    // search that resumed from there, or one that took the first to die, would return e instead of
    // b.
    e->TriggerKill();
    b->TriggerKill();
    EXPECT_EQ(EntityPool::Spawn(thing), b) << "a death behind the last walk is still the first found";
    EXPECT_EQ(EntityPool::Spawn(thing), e);
}

// Destroying the head of the list moves b from place 1 to 0 and c from 2 to 1, so whatever the
// pool remembers by place has to move with them.
TEST_F(Pool, AfterADestroyedOneIsForgottenTheFirstDeadIsStillFound) {
    BaseEntity* a = EntityPool::Spawn(thing);
    BaseEntity* b = EntityPool::Spawn(thing);
    BaseEntity* c = EntityPool::Spawn(thing);
    ASSERT_TRUE(a && b && c);
    GameObject::Destroy(&a->gameObject());
    // The destruction takes effect in this frame. No Spawn comes before the one below, so that
    // walk is the first to meet the gone entry.
    engine.RunFrame();
    b->TriggerKill();
    EXPECT_EQ(EntityPool::Spawn(thing), b) << "the walk steps over the destroyed one";
    EXPECT_EQ(EntityPool::Count(thing), 2u);
    // c dies first although b stands before it, so a stale place could show as c coming back
    // first.
    c->TriggerKill();
    b->TriggerKill();
    EXPECT_EQ(EntityPool::Spawn(thing), b) << "the lists' places moved up with it";
    EXPECT_EQ(EntityPool::Spawn(thing), c);
}

TEST_F(Pool, PlacesUnderTheParentAndForgetsDestroyedOnes) {
    GameObject* parent = engine.CreateObject("parent");
    parent->transform().SetPosition({10, 0, 0});
    // The parent stands at x 10, so a world x of 3 is a local x of -7; a position read as local
    // would put the entity at x 13.
    BaseEntity* a = EntityPool::Spawn(thing, {3, 4, 0}, Quat(1, 0, 0, 0), &parent->transform());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_EQ(a->transform().position(), Vec3(3, 4, 0)) << "the world pose is kept under the parent";
    a->TriggerKill();
    // The null parent must take the revived entity out from under its old one, or it would go on
    // moving with an object it no longer belongs to.
    EXPECT_EQ(EntityPool::Spawn(thing, {-1, 2, 0}, Quat(1, 0, 0, 0), nullptr), a);
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(-1, 2, 0));

    // Dead as well as destroyed: had its entry stayed on the list, the next Spawn would have
    // picked it for revival. FlushDestroyed carries out the destruction without running a frame.
    a->TriggerKill();
    GameObject::Destroy(&a->gameObject());
    engine.FlushDestroyed();
    BaseEntity* fresh = EntityPool::Spawn(thing);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->_isAlive());
    EXPECT_EQ(EntityPool::Count(thing), 1u) << "the destroyed one left its list";
}

// Spawn answers both a template lacking a BaseEntity and an empty reference with null, so a caller
// has to check the result. The count of 0 shows that the failed try left no entry behind.
TEST_F(Pool, ATemplateWithoutAnEntityGivesNothing) {
    const TemplateRef plain = Template("plain", R"({"type": "BoxCollider"})");
    EXPECT_EQ(EntityPool::Spawn(plain), nullptr);
    EXPECT_EQ(EntityPool::Spawn(TemplateRef()), nullptr);
    EXPECT_EQ(EntityPool::Count(plain), 0u);
}

// Updates are called by hand and no engine frame runs, so once deltaTime is set the spawner's time
// is the number of calls times 1/60 s.
TEST_F(Pool, ASpawnerKeepsOneAliveAndRespawnsItAfterItsDelay) {
    GameObject* go = engine.CreateObject("spawner");
    go->transform().SetPosition({5, 1, 0});
    auto* spawner = go->AddComponent<EntitySpawner>();
    spawner->_spawnPrefab = thing;
    spawner->_spawnDelay = 1.0f;
    spawner->TriggerUpdate();
    BaseEntity* first = spawner->_spawnedEntity.get();
    ASSERT_TRUE(first) << "the first on its first frame";
    // The spawner stands at y 1 and its default offset adds 0.5.
    EXPECT_EQ(first->transform().position(), Vec3(5, 1.5f, 0)) << "at the spawn point plus the offset";
    EXPECT_EQ(first->transform().parent(), &go->transform());
    engine.clock().deltaTime = 1.0f / 60;
    // 600 steps of 1/60 s are 10 s, ten times the delay: time that passes while the entity lives
    // must not bring another.
    for (int i = 0; i < 600; ++i) spawner->TriggerUpdate();
    EXPECT_EQ(EntityPool::Count(thing), 1u) << "while it lives, no other";

    first->TriggerKill();
    // 59 steps are about 0.983 s, just under the delay of 1 s.
    for (int i = 0; i < 59; ++i) spawner->TriggerUpdate();
    EXPECT_FALSE(first->_isAlive()) << "not before the delay";
    // The sixtieth step adds up to 1 s only to within float rounding; the sixty-first is past it
    // either way.
    spawner->TriggerUpdate();
    spawner->TriggerUpdate();
    EXPECT_TRUE(first->_isAlive()) << "the same one, from the pool";
    EXPECT_EQ(spawner->_spawnedEntity.get(), first);
}

// One chance and the range its measured share must fall in, both ends included.
struct DropCase {
    float probability;
    float least, most;  // share of 2000 deaths that drop it
};
class DropChances : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropChances, EachEntryIsItsOwnChance) {
    Engine engine;
    DropTable table;
    // The second entry is sure to drop, so the size of the result less one tells whether the first
    // dropped. Empty references are enough, since the drops are counted and not spawned.
    table._drops = {{TemplateRef(), GetParam().probability}, {TemplateRef(), 1.0f}};
    int dropped = 0;
    // One vector serves all the calls, so GetDrops has to replace its contents. If it appended, a
    // chance of 1 would give sizes 2, 4, 6 and a share far above 1.
    std::vector<TemplateRef> drops;
    for (int i = 0; i < 2000; ++i) {
        table.GetDrops(drops);
        ASSERT_GE(drops.size(), 1u) << "the sure one drops every time";
        dropped += static_cast<int>(drops.size()) - 1;
    }
    EXPECT_GE(dropped / 2000.0f, GetParam().least);
    EXPECT_LE(dropped / 2000.0f, GetParam().most);
}
// At 0.5 about 1000 of the 2000 deaths should drop it, and 900 to 1100 pass; the standard
// deviation is about 22, so bad luck alone is very unlikely to fail it. At 1 the share must be
// exactly 1, and at 0 up to 2 drops in 2000 still pass.
INSTANTIATE_TEST_SUITE_P(Table, DropChances,
                         ::testing::Values(DropCase{1, 1, 1}, DropCase{0.5f, 0.45f, 0.55f}, DropCase{0, 0, 0.001f}));

// The two runs agree if the random sequence starts over with a new Engine; one carried on from the
// first run would almost surely give other sizes.
TEST(DropTables, RollOnTheSeededRandomSoAReplayDropsTheSame) {
    const auto rolls = [] {
        Engine engine;
        const TemplateRef a, b;
        DropTable table;
        table._drops = {{a, 0.5f}, {b, 0.3f}, {a, 0.7f}};
        std::vector<size_t> sizes;
        // Records how many entries dropped, from 0 to 3 a roll, not which ones.
        for (int i = 0; i < 50; ++i) sizes.push_back(table.GetDrops().size());
        return sizes;
    };
    EXPECT_EQ(rolls(), rolls());
    EXPECT_TRUE(DropTable().GetDrops().empty());
}

// A file that must be refused. dataAsset chooses between the data file check and the level file
// check, and error leaves out the root folder's name, which differs from test to test.
struct BadData {
    const char* name;
    const char* path;
    const char* text;
    bool dataAsset;
    const char* error;
};
class RefusedData : public test::PoolWorld, public ::testing::WithParamInterface<BadData> {};

TEST_P(RefusedData, NamesTheFileAndThePlace) {
    const BadData& c = GetParam();
    // root is named after the process id and a counter, so its last part is added to the expected
    // text at run time. The whole message is compared, so rewording an error means changing the
    // table too.
    EXPECT_EQ(CheckError(c.path, c.text, c.dataAsset), root.filename().string() + "/" + c.error);
}
// Places are JSON pointers with indices from 0: in ChanceBelowZero the empty first entry passes
// and the error names /_drops/1. The case names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedData,
    ::testing::Values(
        BadData{"ChanceAboveOne", "drops/t.json", R"({"type": "DropTable", "_drops": [{"_probability": 1.5}]})", true,
                "drops/t.json: /_drops/0/_probability: expected at most 1, got 1.5"},
        BadData{"ChanceBelowZero", "drops/t.json", R"({"type": "DropTable", "_drops": [{}, {"_probability": -0.1}]})",
                true, "drops/t.json: /_drops/1/_probability: expected at least 0, got -0.1"},
        BadData{"ChanceNotANumber", "drops/t.json", R"({"type": "DropTable", "_drops": [{"_probability": "half"}]})",
                true, "drops/t.json: /_drops/0/_probability: expected float, got \"half\""},
        BadData{"EndlessParticles", "scenes/s.json",
                R"({"objects": [{"components": [{"type": "ParticleEmitter", "_settings": {"_maxParticles": 5000000}}]}]})",
                false, "scenes/s.json: /objects/0/components/0/_settings/_maxParticles: expected at most 10000, got 5000000"},
        BadData{"EndlessRate", "scenes/s.json",
                R"({"objects": [{"components": [{"type": "ParticleEmitter", "_settings": {"_rate": 1e12}}]}]})", false,
                "scenes/s.json: /objects/0/components/0/_settings/_rate: expected at most 10000, got 1000000000000.0"},
        BadData{"NegativeMoney", "scenes/s.json", R"({"objects": [{"components": [{"type": "MoneyItem", "_value": -5}]}]})",
                false, "scenes/s.json: /objects/0/components/0/_value: expected at least 0, got -5"},
        BadData{"HugeHeal", "scenes/s.json",
                R"({"objects": [{"components": [{"type": "RecoveryItem", "_hpRecoveryAmount": 99999999}]}]})", false,
                "scenes/s.json: /objects/0/components/0/_hpRecoveryAmount: expected at most 10000, got 99999999"},
        BadData{"UnknownAbility", "scenes/s.json",
                R"({"objects": [{"components": [{"type": "AbilityUnlock", "_ability": "Fly"}]}]})", false,
                "scenes/s.json: /objects/0/components/0/_ability: AbilityId has no member \"Fly\""},
        BadData{"NegativeSpawnDelay", "scenes/s.json",
                R"({"objects": [{"components": [{"type": "EntitySpawner", "_spawnDelay": -1}]}]})", false,
                "scenes/s.json: /objects/0/components/0/_spawnDelay: expected at least 0, got -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a spawner makes and a drop table drops comes from the pool, which makes entities only:
// a template without one on its root is refused when the data is read, not found empty in play.
class PoolTemplates : public test::PoolWorld {};

// The rock is refused where a spawner or a drop entry refers to it. It has to be written first, so
// that the error is about its root object and not about a file that cannot be found.
TEST_F(PoolTemplates, SpawnersAndDropsMustNameTemplatesOfEntities) {
    Write("templates/rock.json", R"({"objects": [{"name": "a rock", "components": [{"type": "BoxCollider"}]}]})");
    EXPECT_EQ(CheckError("scenes/s.json", R"({"objects": [{"components": [{"type": "EntitySpawner",
        "_spawnPrefab": "templates/rock.json"}]}]})"),
              root.filename().string() +
                  "/scenes/s.json: /objects/0/components/0/_spawnPrefab: expected a template with a BaseEntity on its root object, got templates/rock.json");
    EXPECT_EQ(CheckError("drops/t.json", R"({"type": "DropTable", "_drops": [{"_prefab": "templates/rock.json"}]})", true),
              root.filename().string() +
                  "/drops/t.json: /_drops/0/_prefab: expected a template with a BaseEntity on its root object, got templates/rock.json");
    // Template writes templates/coin.json, the path the table below names; an empty error means
    // the table is valid.
    Template("coin", R"({"type": "BaseEntity"})");
    EXPECT_EQ(CheckError("drops/t.json", R"({"type": "DropTable", "_drops": [{"_prefab": "templates/coin.json"}]})", true), "");
}

// The actor's steps that wait for weapons, abilities and drop tables.
class ActorHooks : public test::PoolWorld {
protected:
    // The object is built inactive and switched on last, so the body, collider, weapon and _maxHP
    // are in place when the actor first becomes active.
    BaseActor* MakeActor(Vec3 at) {
        GameObject* go = engine.CreateObject("actor");
        go->SetActive(false);
        go->transform().SetPosition(at);
        go->AddComponent<RigidBody>();
        go->AddComponent<BoxCollider>()->SetOffset({0, 0.5f});
        GameObject* hand = engine.CreateObject("hand", &go->transform());
        weapon = hand->AddComponent<BaseWeapon>();
        auto* actor = go->AddComponent<BaseActor>();
        actor->_maxHP = 1;
        go->SetActive(true);
        return actor;
    }
    // Set by MakeActor to the weapon of the actor made last. The hand object owns it.
    BaseWeapon* weapon = nullptr;
};

TEST_F(ActorHooks, TheWeaponFoundAtInitAndTheAbilityAreQueuedByTheirOwner) {
    BaseActor* actor = MakeActor({0, 0, 0});
    ASSERT_EQ(actor->_weapon.get(), weapon) << "found among the children";
    EXPECT_EQ(weapon->_owner.get(), actor);
    // No frame runs between Attack and the check, so the timer still holds its full starting
    // value.
    weapon->_queueCancelTime = 0.3f;
    actor->Attack();
    EXPECT_TRUE(weapon->_queued);
    EXPECT_FLOAT_EQ(weapon->_queueCancelTimer, 0.3f);

    actor->UseAbility();  // none yet: nothing to queue
    // Stands on an object outside the actor's children, so its owner has to come from SetAbility.
    auto* ability = engine.CreateObject("ability")->AddComponent<BaseUsable>();
    actor->SetAbility(ability);
    EXPECT_EQ(ability->_owner.get(), actor);
    actor->UseAbility();
    EXPECT_TRUE(ability->_queued);
    actor->SetAbility(nullptr);
    EXPECT_FALSE(actor->_ability);
}

// The kill starts a shrink, and the drops and the burst come at its end, which must fall between
// 0.4 s and 0.6 s after the kill.
TEST_F(ActorHooks, DyingScattersTheDropsAndADeathBurstWhenTheAnimationEnds) {
    GameObject* feedback = engine.CreateObject("feedback");
    auto* emitter = engine.CreateObject("death", &feedback->transform())->AddComponent<ParticleEmitter>();
    auto* particles = feedback->AddComponent<ParticleManager>();
    particles->_deathParticles = emitter;
    auto* scene = engine.CreateObject("scene")->AddComponent<SceneHelper>();
    // Without gravity the drops are not pulled back down, so their upward speed can still be read
    // several frames after the launch.
    const TemplateRef loot = Template("loot", R"({"type": "RigidBody", "_gravityScale": 0, "_mass": 1}, {"type": "CircleCollider", "_radius": 0.2},)"
                                                 R"( {"type": "BaseEntity"})");
    auto table = std::make_shared<DropTable>();
    // Three entries share one template and still roll one by one: chances of 1, 0 and 1 make two
    // drops.
    table->_drops = {{loot, 1}, {loot, 0}, {loot, 1}};

    BaseActor* actor = MakeActor({4, 2, 0});
    actor->_dropTable = AssetRef<DropTable>(table);
    // Nothing lies under the actor; without gravity it stays at (4, 2), where the drops are looked
    // for.
    actor->_rigidBody->SetGravityScale(0);
    actor->TriggerKill();
    // 0.4 s is 24 frames at 60 a second; the 12 frames run further down make it 36, or 0.6 s.
    Frames(FramesIn(0.4));
    EXPECT_EQ(emitter->aliveCount(), 0) << "nothing before the shrink ends";
    EXPECT_EQ(EntityPool::Count(loot), 0u);
    Frames(FramesIn(0.2));
    EXPECT_EQ(emitter->aliveCount(), BaseActor::DEATH_PARTICLES);
    ASSERT_EQ(EntityPool::Count(loot), 2u) << "the sure ones, and not the other";
    for (const Ref<BaseEntity>& drop : EntityPool::_entityMapping[loot]) {
        EXPECT_EQ(drop->transform().parent(), &scene->transform()) << "they go with the scene";
        const Vec3 p = drop->transform().position();
        EXPECT_NEAR(p.x, 4, 0.26f);
        // The collider's offset of 0.5 puts its centre at y 2.5 at full size and lower as the
        // actor shrinks, so the bound is 2.25.
        EXPECT_GE(p.y, 2.0f + 0.25f) << "above the centre of the shrunk collider";
        const Vec2 v = drop->_rigidBody->velocity();
        EXPECT_GE(v.x, -0.01f) << "a still actor's drops go right";
        EXPECT_GT(v.y, 0) << "and up";
    }
}

}  // namespace
}  // namespace hk
