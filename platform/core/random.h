#pragma once
// One seedable source of random numbers (PCG32), identical on every platform.

#include "platform/core/math.h"

#include <cstdint>

namespace hk {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform in [min, max): the upper bound is excluded; returns min when max <= min.
    int Range(int min, int max);
    /// Uniform point inside the unit disc.
    Vec2 InsideUnitCircle();

private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

/// Static access to the current engine's random source.
struct Random {
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vec2 InsideUnitCircle();
};

}  // namespace hk
