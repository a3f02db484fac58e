#pragma once
// Spikes, fire: a trigger area that hurts whatever entity enters it, once per entry, and sends
// the knight back to respawn whatever the damage did (even none). An enemy is hurt, not moved.
//
// Rules chosen here: an entering part with no entity above it (a blade, the rock) does nothing;
// the area sounds (_sfx) and throws sparks at the entry when it hurts someone.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class TypeRegistry;

class HazardArea : public Behaviour, public ITriggerListener {
public:
    static constexpr int HIT_PARTICLES = 10;

    /// Damage per entry.
    int _damage = 0;
    std::vector<SoundClip> _sfx;
    float _volume = 0.5f;

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
