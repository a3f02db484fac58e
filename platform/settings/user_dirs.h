#pragma once
// The per-user folders of the XDG base directory rules: a variable set to an absolute path
// names its folder; one unset, empty or relative (which the rules say to ignore, so that the
// game never writes into whatever folder it was started from) falls back to the default under
// $HOME.

#include <filesystem>

namespace hk {

struct UserDirs {
    /// $XDG_DATA_HOME, else ~/.local/share; empty when neither is usable.
    static std::filesystem::path DataHome();
    /// $XDG_CACHE_HOME, else ~/.cache; empty when neither is usable.
    static std::filesystem::path CacheHome();
};

}  // namespace hk
