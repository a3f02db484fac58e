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
    std::string assetsDir;          // overrides where the asset folder is found
    std::vector<std::pair<int64_t, std::string>> screenshots;  // frame (1 = first) and PNG path
    std::string recordFile;         // write the session's input as a replay
    std::string replayFile;         // play a replay instead of live input
    std::string reportFile;         // write a JSON run report here at exit
    bool check = false;             // validate all level data and exit
    bool verify = false;            // with --replay: check the replayed run against its recording
    std::string exportSplitsFile;   // write the stored splits as a LiveSplit file and exit
    bool debugDraw = false;         // outline colliders and joints
    bool inMemorySettings = false;  // tools: never read or write the player's settings file
    bool silentMusic = false;       // long clips play silence of their length (headless game runs)
    bool audioLockStep = false;     // tools, headless: the mixer runs one frame's sound per frame
    bool editor = false;            // editor-only debug keys
    std::optional<bool> touchControls;  // --touch / --no-touch; unset: shown once a touch arrives
    std::string publisher;          // "local": the publisher's shell with our stand-in; empty: none
    bool showVersion = false;
    bool showHelp = false;
};

/// Parses `args` (without the program name). On a bad option returns false and
/// sets `error` to a message naming it.
bool ParseAppOptions(const std::vector<std::string_view>& args, AppOptions& out, std::string& error);

std::string AppUsage(std::string_view program);

}  // namespace hk
