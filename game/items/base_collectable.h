#pragma once
// A pick-up: the player's actor collects it by touching its trigger area or its collider.
// Collecting throws heal particles and plays a sound at once; the item lifts and shrinks for
// COLLECT_TIME, and only then applies its effect (Activate) and goes away.
//
// Rules chosen here:
// - An item the pool made (dropped by an actor, bought) goes back to the pool when it is
//   collected: it dies and its object switches off, and Revive makes it whole again (unit
//   scale it was made with, not collected). An item placed in a level is destroyed.
// - Only a PlayerActor on the touching collider's object or its parents collects.

#include "game/audio/audio_manager.h"
#include "game/entities/base_entity.h"
#include "platform/physics/collision_listener.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class PlayerActor;
class PlayerController;
class TypeRegistry;

class BaseCollectable : public BaseEntity, public ITriggerListener, public ICollisionListener {
public:
    static constexpr float COLLECT_TIME = 0.33f;
    static constexpr float COLLECT_RISE = 1.75f;
    static constexpr int HEAL_PARTICLES = 10;

    std::vector<SoundClip> _collectSfx;
    bool _collected = false;

    /// Takes the item, once.
    virtual void Collect();
    /// The item's effect; nothing here.
    virtual void Activate() {}
    /// The collection animation, whatever `instant` says.
    void Hide(bool instant) override;
    /// Notes the scale the item stands at, for Revive.
    void Init() override;
    /// Alive, not collected, at the scale it was made with and switched on.
    void Revive() override;
    /// Runs when the animation ends: Activate, then the item goes.
    void OnCollectComplete();

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    static void RegisterType(TypeRegistry& r);

protected:
    /// The player controller and its actor, or null: the effects need both.
    static PlayerController* Controller();
    static PlayerActor* Player();

private:
    void CollectBy(const Collider& other);
    Vec3 _restScale{1, 1, 1};
};

}  // namespace hk
