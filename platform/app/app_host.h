#pragma once
// Starts the engine for the executable and runs frames until asked to stop.

#include "platform/app/app_options.h"

#include <functional>

namespace hk {

class Engine;

/// Builds the engine from `options`, calls `setUp` once, then runs the frame loop
/// (windowed or headless). Returns the process exit code.
int RunApp(const AppOptions& options, const std::function<void(Engine&)>& setUp);

}  // namespace hk
