#include "platform/storefront/local_achievement_store.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/atomic_file.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# Hinge Knight achievements 1";
constexpr const char* kFileName = "achievements.cfg";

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

LocalAchievementStore::LocalAchievementStore(fs::path file) : _file(std::move(file)), _now(SystemNow) { Load(); }

fs::path LocalAchievementStore::PathBeside(const fs::path& settingsFile) {
    return settingsFile.parent_path() / kFileName;
}

void LocalAchievementStore::Load() {
    if (_file.empty()) return;
    std::error_code ec;
    if (fs::symlink_status(_file, ec).type() == fs::file_type::not_found) return;
    std::ifstream in(_file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool readFailed = !in && !in.eof();
    int lineNo = 0, firstBad = 0;
    const char* firstReason = readFailed ? "cannot be read" : nullptr;
    std::istringstream lines(data);
    for (std::string line; !readFailed && std::getline(lines, line);) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        std::string name;
        int64_t time = 0;
        if (const char* why = ParseLine(line, name, time)) {
            if (!firstBad) {
                firstBad = lineNo;
                firstReason = why;
            }
            continue;
        }
        _unlocked.emplace(std::move(name), time);  // the first unlock time of a repeated name stands
    }
    if (!firstReason) return;
    std::string why;
    const auto aside = MoveFileAside(_file, why);
    _dirty = true;
    const std::string where = firstBad ? "line " + std::to_string(firstBad) + ": " : "";
    Log::Warning("Achievements file '{}' is damaged ({}{}); kept {} achievement(s), {}", _file.string(), where,
                 firstReason, _unlocked.size(),
                 aside ? "original kept as '" + aside->string() + "'"
                       : "could not move the original aside (" + why + ")");
    if (aside) StoreStats();  // what was read must not live only in memory now
}

bool LocalAchievementStore::GetAchievement(std::string_view name, bool& achieved) {
    achieved = _unlocked.find(name) != _unlocked.end();
    return true;
}

bool LocalAchievementStore::SetAchievement(std::string_view name) {
    if (!ValidName(name)) return false;
    if (_unlocked.find(name) != _unlocked.end()) return true;
    _unlocked.emplace(std::string(name), _now());
    _dirty = true;
    return true;
}

bool LocalAchievementStore::ResetAllStats(bool achievementsToo) {
    if (achievementsToo && !_unlocked.empty()) {
        _unlocked.clear();
        _dirty = true;
    }
    return true;
}

bool LocalAchievementStore::StoreStats() {
    if (!_dirty || _file.empty()) {
        _dirty = false;
        return true;
    }
    std::string out(kHeader);
    out += '\n';
    for (const auto& [name, time] : _unlocked) out += name + ' ' + std::to_string(time) + '\n';
    std::error_code ec;
    if (!_file.parent_path().empty()) fs::create_directories(_file.parent_path(), ec);
    if (!WriteFileAtomically(_file, out, ec)) {
        Log::Warning("Cannot write achievements file '{}': {}", _file.string(), ec.message());
        return false;
    }
    _dirty = false;
    return true;
}

}  // namespace hk
