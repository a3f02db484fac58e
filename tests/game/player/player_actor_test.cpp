/*
 * Tests what a PlayerActor announces when its health, magic and attack change, and how it dies and
 * respawns. The fixture registers a Listener with the static events of EventManager; each event
 * adds a line to one log, so a test can compare both the amounts and their order. The tests call
 * the player directly, and run engine frames only where a delay matters. The listener has to be
 * unregistered before it is destroyed, as the events outlive it.
 */
#include "game/player/player_actor.h"

#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

// All handlers share one log, which keeps the order between different events. Magic amounts are
// cut to whole numbers, so 5.0 is logged as "mp 5".
struct Listener {
    std::vector<std::string> log;
    void Hp(int v) { log.push_back("hp " + std::to_string(v)); }
    void Mp(float v) { log.push_back("mp " + std::to_string(static_cast<int>(v))); }
    void MaxHp(int v) { log.push_back("maxHp " + std::to_string(v)); }
    void MaxMp(float v) { log.push_back("maxMp " + std::to_string(static_cast<int>(v))); }
    void Atk(int v) { log.push_back("atk " + std::to_string(v)); }
    void Death() { log.push_back("death"); }
    void Respawn(int id) { log.push_back("respawn " + std::to_string(id)); }
};

class Player : public ::testing::Test {
protected:
    Player() : engine(Config()) {
        engine.AddService(std::make_unique<PhysicsWorld>());
        GameObject* go = engine.CreateObject("player");
        // The player is built while inactive, so that its body, its collider and a maximum of 5 hp
        // are in place when it starts.
        go->SetActive(false);
        go->SetLayer(9);  // off Default, so its casts do not find it
        go->AddComponent<RigidBody>()->SetFreezeRotation(true);
        go->AddComponent<BoxCollider>()->SetOffset({0, 0.5f});
        player = go->AddComponent<PlayerActor>();
        player->_maxHP = 5;
        go->SetActive(true);
        // Registered after activation, so events raised while the player starts up stay out of the
        // log.
        Wire(true);
    }
    ~Player() override { Wire(false); }
    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }
    void Wire(bool on) {
        if (on) {
            EventManager::onPlayerHpChanged.Register(&events, &Listener::Hp);
            EventManager::onPlayerMpChanged.Register(&events, &Listener::Mp);
            EventManager::onPlayerMaxHpChanged.Register(&events, &Listener::MaxHp);
            EventManager::onPlayerMaxMpChanged.Register(&events, &Listener::MaxMp);
            EventManager::onPlayerBaseAtkChanged.Register(&events, &Listener::Atk);
            EventManager::onPlayerDeath.Register(&events, &Listener::Death);
            EventManager::RespawnPlayer.Register(&events, &Listener::Respawn);
        } else {
            EventManager::onPlayerHpChanged.Unregister(&events, &Listener::Hp);
            EventManager::onPlayerMpChanged.Unregister(&events, &Listener::Mp);
            EventManager::onPlayerMaxHpChanged.Unregister(&events, &Listener::MaxHp);
            EventManager::onPlayerMaxMpChanged.Unregister(&events, &Listener::MaxMp);
            EventManager::onPlayerBaseAtkChanged.Unregister(&events, &Listener::Atk);
            EventManager::onPlayerDeath.Unregister(&events, &Listener::Death);
            EventManager::RespawnPlayer.Unregister(&events, &Listener::Respawn);
        }
    }

    Listener events;
    Engine engine;
    PlayerActor* player = nullptr;
};

// An event carries the amount asked for, not the new total or the part that took effect: 9 damage
// at 5 hp is logged as "hp 9".
TEST_F(Player, EachChangeIsAnnouncedWithTheAmountGiven) {
    using Log = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(PlayerActor&)> act;
        Log expected;
    };
    // Raising a maximum first restores the full new amount and then announces the raise: 5 + 3
    // gives "hp 8" before "maxHp 3", and 100 + 20 gives "mp 120" before "maxMp 20". Adding 0 still
    // restores, but announces no raise.
    const Case cases[] = {
        {"heal", [](PlayerActor& p) { p.Heal(2); }, {"hp 2"}},
        {"damage", [](PlayerActor& p) { p.TakeDamage(2, nullptr, false); }, {"hp 2"}},
        {"lethal damage", [](PlayerActor& p) { p.TakeDamage(9, nullptr, false); }, {"hp 9", "death"}},
        {"damage at 0 hp",
         [](PlayerActor& p) {
             // At 0 hp a further hit is ignored, so neither the damage nor a second death is
             // announced.
             p._hp = 0;
             p.TakeDamage(1, nullptr, false);
         },
         {}},
        {"add mp", [](PlayerActor& p) { p.AddMp(0); }, {"mp 0"}},
        {"consume mp", [](PlayerActor& p) { p.ConsumeMp(30); }, {"mp 30"}},
        {"consume no mp", [](PlayerActor& p) { p.ConsumeMp(0); }, {}},
        {"add max hp heals first", [](PlayerActor& p) { p.AddMaxHp(3); }, {"hp 8", "maxHp 3"}},
        {"add no max hp", [](PlayerActor& p) { p.AddMaxHp(0); }, {"hp 5"}},
        {"add max mp refills first", [](PlayerActor& p) { p.AddMaxMp(20); }, {"mp 120", "maxMp 20"}},
        {"add no max mp", [](PlayerActor& p) { p.AddMaxMp(0); }, {"mp 100"}},
        {"base attack", [](PlayerActor& p) { p.AddBaseAtk(-1); }, {"atk -1"}},
        {"regeneration frame",
         [](PlayerActor& p) {
             p._mp = 10;
             // The frame time is set by hand and the update called directly, because a real engine
             // frame would bring its own time. With no delay left, 0.1 seconds restore 5 mp.
             Engine::Current().clock().deltaTime = 0.1f;
             p.TriggerUpdate();
         },
         {"mp 5"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same player. Revive undoes the death left by the lethal case,
        // the fields are then set directly, and the log is cleared last so that nothing from this
        // reset is compared.
        player->Revive();
        player->_maxHP = 5;
        player->_hp = 5;
        player->_maxMp = 100;
        player->_mp = 100;
        player->_mpRegenDelayTimer = 0;
        events.log.clear();
        c.act(*player);
        EXPECT_EQ(events.log, c.expected) << c.name;
    }
}

TEST_F(Player, SpendingNoMagicStillPausesRegeneration) {
    player->_mpRegenDelayTimer = 0;
    // Spending 0 is not announced, yet it restarts the delay before magic comes back.
    player->ConsumeMp(0);
    EXPECT_FLOAT_EQ(player->_mpRegenDelayTimer, 1);
}

TEST_F(Player, LethalDamageStartsTheDeath) {
    // 5 damage takes exactly the full health, so reaching 0 is already lethal. The body then turns
    // kinematic, which keeps forces and gravity from moving the dead knight.
    player->TakeDamage(5, nullptr, true);
    EXPECT_EQ(events.log, (std::vector<std::string>{"hp 5", "death"}));
    EXPECT_FALSE(player->_isAlive());
    EXPECT_EQ(player->_rigidBody->bodyType(), BodyType::Kinematic);
}

TEST_F(Player, RespawnSendsTheEntryPointAfterTheDelay) {
    GameObject* holder = engine.CreateObject("main");
    holder->SetActive(false);  // kept from running: only its entry point is read
    Main* main = holder->AddComponent<Main>();
    main->_entryPointId = 7;
    // An inactive Main does not start and so does not register itself; the instance is set by hand
    // for the respawn to find the entry point.
    Main::Instance = main;

    player->_hp = 2;
    player->Respawn();
    // 25 frames are about 0.42 seconds, short of the delay; the 10 that follow bring it to about
    // 0.58, past it.
    engine.RunFrames(25);
    EXPECT_TRUE(events.log.empty()) << "waits 0.5 s";
    engine.RunFrames(10);
    EXPECT_EQ(events.log, (std::vector<std::string>{"respawn 7"}));
    // Respawn sends the event but does not heal.
    EXPECT_EQ(player->_hp, 2);

    events.log.clear();
    player->Respawn();
    // Switching the player off and on again cancels the waiting call, and 60 frames give it twice
    // the delay to show up if it were still pending.
    player->gameObject().SetActive(false);
    player->gameObject().SetActive(true);
    engine.RunFrames(60);
    EXPECT_TRUE(events.log.empty()) << "deactivation drops the call";
    Main::Instance.reset();
}

}  // namespace
}  // namespace hk
