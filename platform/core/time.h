#pragma once
// Frame time, time scale and the clocks of the frame loop.

#include <cstdint>

namespace hk {

/// The engine's clocks. Read through `Time` from game code.
struct FrameClock {
    float deltaTime = 0;          // scaled; the fixed step during physics steps
    float unscaledDeltaTime = 0;  // real, capped like the scaled one
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f;  // a stall never advances the clocks by more in one frame
    double time = 0;                // scaled seconds since the start of play
    double unscaledTime = 0;
    double fixedTime = 0;
    int64_t frameCount = 0;         // 1 in the first frame
    bool inFixedStep = false;
};

/// Static access to the current engine's clocks.
struct Time {
    /// Scaled frame time (exactly 0 at time scale 0); inside a physics step, the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    /// Global, kept across scene loads. Negative values are taken as 0.
    static void SetTimeScale(float scale);
    /// Scaled seconds since the start of play.
    static double GameTime();
    static double UnscaledTime();
    static int64_t FrameCount();
};

}  // namespace hk
