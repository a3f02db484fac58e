#pragma once
// A small world for fights: the pool's world with named layers, the knight under its
// controller, the hit-particle emitters, flat ground, and builders for actors that carry
// weapons. Everything stands on the play plane with gravity; the tests step real frames.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/particle_manager.h"
#include "game/combat/base_weapon.h"
#include "game/entities/pool_world.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_emitter.h"

namespace hk::test {

/// Main's walk of the entities, without the rest of Main.
class EntityLoop : public Behaviour {
protected:
    static void Pass(void (*step)(BaseEntity&)) {
        auto& list = BaseEntity::s_allEntities;
        for (size_t i = 0; i < list.size(); ++i) step(*list[i]);
    }
    void OnUpdate() override { Pass([](BaseEntity& e) { e.TriggerUpdate(); }); }
    void OnFixedUpdate() override { Pass([](BaseEntity& e) { e.TriggerFixedUpdate(); }); }
    void OnLateUpdate() override { Pass([](BaseEntity& e) { e.TriggerLateUpdate(); }); }
};

class CombatWorld : public PoolWorld {
public:
    static constexpr int kPlayer = 1, kEnemy = 2, kWeapons = 3;

    CombatWorld() {
        engine.CreateObject("entities")->AddComponent<EntityLoop>();
        Layers::SetName(kPlayer, "Player");
        Layers::SetName(kEnemy, "Enemy");
        Layers::SetName(kWeapons, "EnemyWeapon");
        GameObject* fx = engine.CreateObject("particles");
        particles = fx->AddComponent<ParticleManager>();
        particles->_playerHitParticles = engine.CreateObject("player hit", &fx->transform())->AddComponent<ParticleEmitter>();
        particles->_enemyHitParticles = engine.CreateObject("enemy hit", &fx->transform())->AddComponent<ParticleEmitter>();
        pc = engine.CreateObject("player")->AddComponent<PlayerController>();
        knight = Actor<PlayerActor>("knight", {0, 0.01f, 0}, kPlayer);
        knight->_maxHP = 10;
        knight->TriggerRevive();
        knight->_hp = 10;
        pc->_playerActor = knight;
        GameObject* ground = engine.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1});
    }
    ~CombatWorld() override {
        PlayerController::Instance.reset();
        ParticleManager::Instance.reset();
        Layers::Reset();
    }

    /// An actor of type T standing at `at`: a body and a 0.8 x 1.2 box above its feet.
    template <class T>
    T* Actor(const std::string& name, Vec3 at, int layer, BaseWeapon* weapon = nullptr) {
        GameObject* go = engine.CreateObject(name);
        go->SetActive(false);
        go->SetLayer(layer);
        go->transform().SetPosition(at);
        go->AddComponent<RigidBody>()->SetFreezeRotation(true);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({0.8f, 1.2f});
        box->SetOffset({0, 0.6f});
        if (weapon) weapon->transform().SetParent(&go->transform(), false);
        T* actor = go->AddComponent<T>();
        actor->_maxHP = 10;
        go->SetActive(true);
        return actor;
    }
    /// A weapon on an object of its own (not yet anyone's), with a trigger `size` wide around it.
    template <class W = BaseWeapon>
    W* Weapon(const std::string& name, Vec2 size = {1, 1}, int layer = kWeapons) {
        GameObject* go = engine.CreateObject(name);
        go->SetLayer(layer);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return go->AddComponent<W>();
    }
    BaseEnemyActor* Enemy(Vec3 at, BaseWeapon* weapon = nullptr) {
        return Actor<BaseEnemyActor>("enemy", at, kEnemy, weapon);
    }
    Collider& BodyOf(BaseEntity& e) { return *e._collider; }

    ParticleManager* particles = nullptr;
    PlayerController* pc = nullptr;
    PlayerActor* knight = nullptr;
};

}  // namespace hk::test
