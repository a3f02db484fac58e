/*
 * Looks the folders up in the environment on each call and caches nothing: first the folder's own
 * variable, then `HOME` with a fixed suffix.
 */
#include "platform/settings/user_dirs.h"

#include <cstdlib>

namespace hk {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return {};
    fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

fs::path BaseDir(const char* variable, const char* underHome) {
    if (fs::path set = AbsoluteFrom(variable); !set.empty()) return set;
    const fs::path home = AbsoluteFrom("HOME");
    // An unusable HOME stays empty, as joining the suffix to it would give a relative path.
    return home.empty() ? home : home / underHome;
}

}  // namespace

fs::path UserDirs::DataHome() { return BaseDir("XDG_DATA_HOME", ".local/share"); }
fs::path UserDirs::CacheHome() { return BaseDir("XDG_CACHE_HOME", ".cache"); }

}  // namespace hk
