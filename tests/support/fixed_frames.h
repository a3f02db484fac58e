#pragma once
// Engine settings for deterministic tests: every frame lasts `frameTime` seconds.

#include "platform/core/engine.h"

namespace hk::test {

inline EngineConfig FixedFrames(double frameTime) {
    EngineConfig config;
    config.fixedFrameTime = frameTime;
    return config;
}

}  // namespace hk::test
