/*
 * Forwards each call to the clock of the engine that is current at that moment, so no state is
 * kept here.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hk {

float Time::DeltaTime() { return Engine::Current().clock().deltaTime; }
float Time::UnscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime; }
float Time::TimeScale() { return Engine::Current().clock().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().clock().timeScale = std::max(0.0f, scale); }
double Time::GameTime() { return Engine::Current().clock().time; }
double Time::UnscaledTime() { return Engine::Current().clock().unscaledTime; }
int64_t Time::FrameCount() { return Engine::Current().clock().frameCount; }

}  // namespace hk
