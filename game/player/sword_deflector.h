#pragma once
// The blade sends back the projectiles it touches: on the blade's object, it hears the
// overlaps of the blade's collider. The blade is not a weapon (the knight fights by shoving
// with it): a shot sent back belongs to the knight, flies at its shooter on _shotLayer and may
// hurt whoever it meets, but the blade itself never deals damage.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class TypeRegistry;

class SwordDeflector : public Behaviour, public ITriggerListener {
public:
    /// Speed of a shot sent back.
    float _deflectForce = 10;
    /// The physics layer a shot sent back flies on; below 0, the blade's own.
    int _shotLayer = -1;
    /// One of them rings out at each shot sent back.
    std::vector<SoundClip> _sfx;
    float _volume = 0.5f;

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
