#pragma once
// Opening a web page, or a page of our own on disk, in the user's browser.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

class WebPage {
public:
    /// Runs a program given as argv (argv[0] looked up on PATH), without a shell; true if it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// An http:// or https:// address (scheme in any case) with a host, at most 2048 characters,
    /// made only of the characters an address may hold unescaped (no spaces, quotes, control or
    /// non-ASCII characters).
    static bool IsAllowedAddress(std::string_view address);

    /// Opens `address` with `xdg-open`. Anything IsAllowedAddress refuses is not opened and gets
    /// a warning in the log. Returns true if the opener started.
    static bool Open(std::string_view address);
    /// The same, through `launch` instead of the real program.
    static bool Open(std::string_view address, const Launcher& launch);

    /// Opens the local page `path` (an absolute path to a regular file, such as the game's
    /// installed manual) with `xdg-open`, as a file:// address with the path percent-encoded.
    /// Anything else gets a warning in the log and is not opened. True if the opener started.
    static bool OpenFile(const std::filesystem::path& path);
    static bool OpenFile(const std::filesystem::path& path, const Launcher& launch);

    /// Starts argv[0] (looked up on PATH) with posix_spawn, no shell and no inherited files
    /// beyond the standard three; the child is reaped in the background. True if it started.
    static bool Spawn(const std::vector<std::string>& argv);
};

}  // namespace hk
