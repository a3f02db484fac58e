#pragma once
// Jitters a decoration around the place it was created at: a new point inside a disc of
// `_shakeIntensity` each frame, whatever the frame time (so it goes on while the game is paused,
// as a flame would). 0 or less stops it where the last jitter put it.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace hk {

class TypeRegistry;

class Shaker : public Behaviour {
public:
    float _shakeIntensity = 2;

    Vec3 origin() const { return _origin; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnUpdate() override;

    Vec3 _origin{0, 0, 0};

private:
    // A source of its own: decorations never move the game's random numbers.
    static inline RandomSource s_random{0x5eedf1a3e5ULL};
};

}  // namespace hk
