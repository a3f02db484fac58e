#pragma once
// Footsteps while an actor walks: one step each `_stride` world units its feet cover on the
// ground under its own walk (not while the blade drags or throws it), from the takes of the
// surface under its feet (GroundSurface), through the audio manager so each step varies.
//
// Rules chosen here:
// - The first step comes a little after the walk begins, and a landing (which has its own
//   sound) starts the count again, so a step never doubles a landing.
// - Standing, falling or paused, it keeps quiet.

#include "game/audio/audio_manager.h"
#include "game/audio/ground_surface.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <vector>

namespace hk {

class BaseActor;
class TypeRegistry;

class Footsteps : public Behaviour {
public:
    std::vector<SoundClip> _grassSteps, _stoneSteps, _woodSteps;
    float _volume = 0.25f;
    float _stride = 0.9f;
    /// Whose walk; the actor on this object when unset.
    Ref<BaseActor> _actor;

    /// Steps played so far, for tests and meters.
    int steps() const { return _steps; }
    GroundSurface::Kind lastSurface() const { return _lastSurface; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Step();

    float _travelled = 0;
    float _lastX = 0;
    bool _wasGrounded = false;
    int _steps = 0;
    GroundSurface::Kind _lastSurface = GroundSurface::Kind::Grass;
};

}  // namespace hk
