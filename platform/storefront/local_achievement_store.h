#pragma once
// The achievement service kept on this machine: the unlocked achievements with their unlock
// time, in a small file beside the settings.
//
// File format (printable ASCII, "\n" line ends):
//
//     # Hinge Knight achievements 1
//     TIME_SUB_10 1766570400
//
// One achievement per line: its name (letters, digits and '_') and the unlock time in whole
// seconds since 1970 (UTC). Lines are sorted by name; blank lines and lines starting with '#'
// are ignored. The file is replaced atomically on StoreStats. A damaged file costs nothing that
// still parses: bad lines are skipped (a last line without its "\n" was cut off and is one), one
// warning names the file and the first bad line, the original is copied to `<file>.corrupt`
// (`.corrupt.1`, ... if taken) and what parsed replaces it at once. A file that cannot be read
// (no permission, a FIFO or device in its place) is no damage: one warning, the run's unlocks
// stay in memory, and the file is never written over. A store that found no file at start (or no
// way to it: a plain file where its folder should be) keeps its unlocks and writes them once it
// can, on top of any file that has appeared there since.

#include "platform/storefront/achievement_service.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace hk {

class LocalAchievementStore : public AchievementService {
public:
    /// Loads `file` now; a missing file means nothing is unlocked. An empty path keeps the
    /// achievements in memory only (tests, tools).
    explicit LocalAchievementStore(std::filesystem::path file);

    /// achievements.cfg in the folder of `settingsFile`.
    static std::filesystem::path PathBeside(const std::filesystem::path& settingsFile);

    const std::filesystem::path& path() const { return _file; }
    /// Unlocked names with their unlock time, seconds since 1970.
    const std::map<std::string, int64_t, std::less<>>& unlocked() const { return _unlocked; }
    /// Where unlock times come from; the system clock unless replaced (tests).
    void SetClock(std::function<int64_t()> now) { _now = std::move(now); }

    bool GetAchievement(std::string_view name, bool& achieved) override;
    /// False for a name that is not letters, digits and '_' (it could not be stored).
    bool SetAchievement(std::string_view name) override;
    /// Writes the file if anything changed; false, with a warning, if it could not be written
    /// (or was unreadable at start).
    bool StoreStats() override;
    bool ResetAllStats(bool achievementsToo) override;

private:
    void Load();
    std::string FileText() const;
    /// Reads the lines of `data` into `into`; the first bad line and why, or 0.
    static int Parse(std::string_view data, std::map<std::string, int64_t, std::less<>>& into, const char*& why);

    std::filesystem::path _file;
    std::map<std::string, int64_t, std::less<>> _unlocked;
    std::function<int64_t()> _now;
    bool _dirty = false;
    bool _unreadable = false;  // never written over: it may be sound and only out of reach
    bool _warnedUnreadable = false;
    // No file was read at start: one that appears before the first write keeps its unlocks.
    bool _unread = false;
    bool _resetSinceStart = false;
};

}  // namespace hk
