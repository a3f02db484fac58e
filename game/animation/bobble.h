#pragma once
// Makes a decoration hop: it sits on its parent's origin and rises to `_bobbleHeight` above it
// and back, one hop every pi / `_bobbleSpeed` seconds of game time (so it stands still while
// the game is paused). The whole local position is its own.

#include "platform/core/behaviour.h"
#include "platform/core/random.h"

namespace hk {

class TypeRegistry;

class Bobble : public Behaviour {
public:
    float _bobbleHeight = 0.1f;
    float _bobbleSpeed = 10;  // radians a second
    float _bobbleOffset = 0;  // radians
    bool _randomizeOffset = true;

    /// The height above the parent's origin at game time `t`.
    float HeightAt(double t) const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // A source of its own: decorations never move the game's random numbers.
    static inline RandomSource s_random{0xb0bb1e5eedULL};
};

}  // namespace hk
