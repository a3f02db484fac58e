#pragma once
// Command-line options of the game executable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct AppOptions {
    bool headless = false;          // no window, no audio device, fixed frame time, unpaced
    std::optional<int64_t> frames;  // stop after this many frames
    std::optional<uint64_t> seed;
    std::string settingsDir;        // overrides where settings.cfg lives
    bool editor = false;            // editor-only debug keys
    bool showVersion = false;
    bool showHelp = false;
};

/// Parses `args` (without the program name). On a bad option returns false and
/// sets `error` to a message naming it.
bool ParseAppOptions(const std::vector<std::string_view>& args, AppOptions& out, std::string& error);

std::string AppUsage(std::string_view program);

}  // namespace hk
