#pragma once
// The trigger in front of the dragon's room: the first entry on each stage wakes the dragon,
// slows the player to a crawl while the head rises, then the dragon says that stage's line.
//
// Rules chosen here:
// - A stage without a line of its own says nothing; one without a sound of its own is silent.
// - Which colliders reach the trigger is the physics layers' business; any collider counts.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace hk {

class TypeRegistry;

class GreetingTrigger : public Behaviour, public ITriggerListener {
public:
    static constexpr float SLOW_SPEED_MULTIPLIER = 0.1f;
    /// The wait after waking, as a multiple of the dragon's head transition time.
    static constexpr float WAIT_FACTOR = 1.25f;

    std::vector<std::string> _greetingLines;
    float _greetingSfxVolume = 0.15f;
    std::vector<SoundClip> _greetingSfx;

    int greetingIndex() const { return _greetingIndex; }

    void OnTriggerEnter(Collider& other) override;
    Routine DoGreeting();

    static void RegisterType(TypeRegistry& r);

protected:
    /// The stage greeted last; -1 before the first greeting.
    int _greetingIndex = -1;
};

}  // namespace hk
