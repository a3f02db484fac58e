/*
 * Keeps the unlocked achievements in a map from name to unlock time and mirrors it to a text file.
 * The constructor loads the file; after that, queries and unlocks touch only memory, and
 * StoreStats writes the whole map back when `_dirty` is set. What Load met decides how StoreStats
 * may write: `_unreadable` bars writing for the object's whole life, while `_unread` makes it look
 * at the path again and merge what it finds there. A failed store leaves `_dirty` set, so a later
 * call tries again.
 */
#include "platform/storefront/local_achievement_store.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# Hinge Knight achievements 1";
constexpr const char* kFileName = "achievements.cfg";

// A space or line end in a name would break the "name time" line, so both SetAchievement and
// ParseLine check names here. The spelled-out ranges keep the locale out of it.
bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

int64_t SystemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Returns why the line is no entry, or nullptr once `name` and `time` are filled.
const char* ParseLine(std::string_view line, std::string& name, int64_t& time) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return "expected '<name> <unlock time>'";
    const std::string_view n = line.substr(0, space), t = line.substr(space + 1);
    if (!ValidName(n)) return "bad achievement name";
    // from_chars skips no spaces and takes no '+', and `end` must reach the end of the text, so "A
    // 5" and "A 5x" both fail. It does accept a minus sign, hence the test for negative times.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), time);
    if (ec != std::errc() || end != t.data() + t.size() || time < 0) return "bad unlock time";
    name = std::string(n);
    return nullptr;
}

}  // namespace

AchievementService* AchievementService::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->GetService<AchievementService>() : nullptr;
}

// Load runs in the body, after the members have their default values, so the flags it sets last.
LocalAchievementStore::LocalAchievementStore(fs::path file) : _file(std::move(file)), _now(SystemNow) { Load(); }

fs::path LocalAchievementStore::PathBeside(const fs::path& settingsFile) {
    // A settings path without a folder gives the bare file name, whose parent path is empty;
    // StoreStats allows for that.
    return settingsFile.parent_path() / kFileName;
}

void LocalAchievementStore::Load() {
    if (_file.empty()) return;
    std::string data;
    switch (ReadStoredFile(_file, "achievements file", "unlocks are kept for this run only", data)) {
        case StoredFileRead::Missing:
        case StoredFileRead::Obstacle: _unread = true; return;
        case StoredFileRead::DirectoryStays: return;
        // Marked as changed so that the next StoreStats writes a file even if nothing is unlocked
        // by then.
        case StoredFileRead::DirectoryMoved: _dirty = true; return;
        // Not damage: the file may be sound and only out of reach now, so it is never written over.
        case StoredFileRead::Unreadable: _unreadable = true; return;
        case StoredFileRead::Read: break;
    }

    const char* firstReason = nullptr;
    const int firstBad = Parse(data, _unlocked, firstReason);
    if (!firstReason) return;

    // The original stays where it is until its copy is safe and the salvage replaces it.
    const SalvageResult salvage = SalvageDamagedFile(_file, data, FileText());
    // The salvaged text did not reach the file, so the next StoreStats has to write it.
    if (salvage.aside && !salvage.saved) _dirty = true;
    Log::Warning("Achievements file '{}' is damaged (line {}: {}); kept {} achievement(s), {}", _file.string(),
                 firstBad, firstReason, _unlocked.size(), salvage.note);
}

int LocalAchievementStore::Parse(std::string_view data, std::map<std::string, int64_t, std::less<>>& into,
                                 const char*& firstReason) {
    int lineNo = 0, firstBad = 0;
    firstReason = nullptr;
    for (std::string_view rest = data; !rest.empty();) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        const char* why = nullptr;
        std::string name;
        int64_t time = 0;
        // Accepts "\r\n" line ends too; a '\r' left in place would fail the time check.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Every line we write ends in "\n": this one was cut off, maybe mid-name or mid-number.
        if (nl == std::string_view::npos) why = "cut off before its line end";
        else if (line.empty() || line.front() == '#') continue;
        else why = ParseLine(line, name, time);
        if (why) {
            if (!firstBad) {
                firstBad = lineNo;
                firstReason = why;
            }
            continue;
        }
        into.emplace(std::move(name), time);  // the first unlock time of a repeated name stands
    }
    return firstBad;
}

std::string LocalAchievementStore::FileText() const {
    std::string out(kHeader);
    out += '\n';
    // The map's order gives the sorted lines. The header starts with '#', so Parse skips it as a
    // comment.
    for (const auto& [name, time] : _unlocked) out += name + ' ' + std::to_string(time) + '\n';
    return out;
}

bool LocalAchievementStore::GetAchievement(std::string_view name, bool& achieved) {
    achieved = _unlocked.find(name) != _unlocked.end();
    return true;
}

bool LocalAchievementStore::SetAchievement(std::string_view name) {
    if (!ValidName(name)) return false;
    // Unlocking again keeps the first time and causes no write.
    if (_unlocked.find(name) != _unlocked.end()) return true;
    _unlocked.emplace(std::string(name), _now());
    _dirty = true;
    return true;
}

bool LocalAchievementStore::ResetAllStats(bool achievementsToo) {
    // No statistics are kept here, so without `achievementsToo` there is nothing to reset.
    if (achievementsToo && !_unlocked.empty()) {
        _unlocked.clear();
        _dirty = true;
    }
    // Tells StoreStats not to merge a file that has appeared since, which would bring the reset
    // unlocks back.
    if (achievementsToo && _unread) _resetSinceStart = true;
    return true;
}

bool LocalAchievementStore::StoreStats() {
    if (!_dirty || _file.empty()) {
        _dirty = false;
        return true;
    }
    if (_unreadable) {
        if (!_warnedUnreadable)
            Log::Warning("Achievements are not saved to '{}': it could not be read at start", _file.string());
        _warnedUnreadable = true;
        return false;
    }
    if (_unread) {
        std::string data, why;
        switch (ReadRegularFile(_file, data, why)) {
            case FileReadResult::Missing: break;
            case FileReadResult::Directory:
            case FileReadResult::Failed:
                Log::Warning("Achievements are not saved to '{}' yet: {}", _file.string(), why);
                // `_dirty` and `_unread` stay set, so the next call looks at the path again.
                return false;
            case FileReadResult::Ok:
                // It appeared since the start: its unlocks stay, the earlier time of one in both.
                if (!_resetSinceStart) {
                    std::map<std::string, int64_t, std::less<>> there;
                    const char* ignored = nullptr;
                    Parse(data, there, ignored);
                    // Merging again after a failed write does no harm: names already present just
                    // keep the smaller time.
                    for (const auto& [name, time] : there)
                        if (auto [it, added] = _unlocked.emplace(name, time); !added) it->second = std::min(it->second, time);
                }
                break;
        }
    }
    std::error_code ec;
    if (!_file.parent_path().empty()) fs::create_directories(_file.parent_path(), ec);
    if (!WriteFileAtomically(_file, FileText(), ec)) {
        Log::Warning("Cannot write achievements file '{}': {}", _file.string(), ec.message());
        return false;
    }
    // Cleared only after a successful write. From here on the file holds this map, so later stores
    // replace it without reading it first.
    _dirty = false;
    _unread = false;
    _resetSinceStart = false;
    return true;
}

}  // namespace hk
