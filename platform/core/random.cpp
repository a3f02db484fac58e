/*
 * Generates random numbers by stepping one 64-bit state; every other draw is built on NextU32, so
 * each one moves the shared sequence on. The static functions draw from the current engine's
 * source.
 */
#include "platform/core/random.h"

#include "platform/core/engine.h"

#include <cmath>

namespace hk {

void RandomSource::Seed(uint64_t seed) {
    _state = 0;
    // The increment must be odd for the state to run through its full period.
    _inc = (seed << 1u) | 1u;
    NextU32();
    _state += seed;
    NextU32();
}

uint32_t RandomSource::NextU32() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the shift below 32 when rot is 0; shifting by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomSource::Value() {
    // 24 bits fill a float's mantissa exactly, so both 0 and 1 are reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomSource::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as max - min can overflow an int.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps every value equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    uint32_t r;
    // For a span of 10 the limit is 4294967290; the few values from there up would favour low
    // results, so they are redrawn.
    do r = NextU32();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + r % span);
}

Vec2 RandomSource::InsideUnitCircle() {
    for (;;) {
        const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

float Random::Value() { return Engine::Current().random().Value(); }
float Random::Range(float min, float max) { return Engine::Current().random().Range(min, max); }
int Random::Range(int min, int max) { return Engine::Current().random().Range(min, max); }
Vec2 Random::InsideUnitCircle() { return Engine::Current().random().InsideUnitCircle(); }

}  // namespace hk
