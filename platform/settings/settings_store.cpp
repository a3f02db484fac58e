/*
 * Holds typed values in memory and saves them as one text file when something has changed. The
 * constructor runs Load, which fills _values and records in _dirty, _unread and _unreadable how
 * later saves must treat the file. Setters and deletions change _values and, while _unread is set,
 * also keep a record in _changes. Flush gets its text from PendingText, where ReadyToWrite may
 * refuse or first merge a file that has appeared; MarkSaved then resets the flags. A caller saving
 * several files at once uses PendingText and MarkSaved itself, in that order.
 */
#include "platform/settings/settings_store.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/settings_text.h"
#include "platform/settings/user_dirs.h"

#include <SDL.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "settings.cfg";

// A damaged copy newer than the settings means the salvage never made it to disk.
void WarnIfADamagedCopyIsNewer(const fs::path& file, bool exists) {
    std::error_code ec;
    // With no settings file the oldest possible time stands in, so practically any damaged copy
    // counts as newer.
    const fs::file_time_type settingsTime = exists ? fs::last_write_time(file, ec) : fs::file_time_type::min();
    if (ec) return;
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    // Matches ".corrupt" as well as the numbered ".corrupt.1" and so on.
    const std::string prefix = file.filename().string() + ".corrupt";
    std::optional<fs::path> newest;
    fs::file_time_type newestTime = settingsTime;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->path().filename().string().starts_with(prefix)) continue;
        // Has its own error code, so that one entry whose time cannot be read is skipped without
        // ending the loop through `ec`.
        std::error_code timeError;
        const auto t = it->last_write_time(timeError);
        if (!timeError && t > newestTime) {
            newestTime = t;
            newest = it->path();
        }
    }
    if (!newest) return;
    if (exists)
        Log::Warning("Settings file '{}' is older than the damaged copy '{}': values may have been lost there",
                     file.string(), newest->string());
    else
        Log::Warning("Settings file '{}' is missing but the damaged copy '{}' is there: values may have been lost",
                     file.string(), newest->string());
}

// The char8_t string makes the path read the bytes as UTF-8 on every platform; from plain char,
// Windows would use its code page.
fs::path PathFromUtf8(std::string_view s) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : _file(std::move(file)) { Load(); }

fs::path SettingsStore::DefaultPath(std::string_view settingsDirOverride) {
    if (!settingsDirOverride.empty()) return PathFromUtf8(settingsDirOverride) / kFileName;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("HINGEKNIGHT_SETTINGS_DIR"); env && *env)
        return fs::path(env) / kFileName;
#ifdef __linux__
    // Where SDL's preference path puts it, but a relative XDG_DATA_HOME is ignored, not followed.
    if (const fs::path data = UserDirs::DataHome(); !data.empty()) return data / "HingeKnight" / "HingeKnight" / kFileName;
    Log::Warning("No per-user settings folder (neither XDG_DATA_HOME nor HOME is an absolute path); using the working directory");
#else
    if (char* pref = SDL_GetPrefPath("HingeKnight", "HingeKnight")) {
        fs::path dir = PathFromUtf8(pref);
        // SDL allocated the string, so SDL has to free it, once `dir` holds its own copy.
        SDL_free(pref);
        return dir / kFileName;
    }
    Log::Warning("No per-user settings folder ({}); using the working directory", SDL_GetError());
#endif
    // A bare name has no parent path, which is why Flush and WarnIfADamagedCopyIsNewer check for
    // an empty one.
    return fs::path(kFileName);
}

void SettingsStore::Load() {
    if (_file.empty()) return;
    std::string data;
    switch (ReadStoredFile(_file, "settings file", "using defaults for now", data)) {
        case StoredFileRead::Missing:
            WarnIfADamagedCopyIsNewer(_file, false);
            _unread = true;
            return;
        case StoredFileRead::Obstacle: _unread = true; return;
        // Nothing is at the path any more, so the next Flush writes a file even if no value
        // changes.
        case StoredFileRead::DirectoryMoved: _dirty = true; return;
        case StoredFileRead::DirectoryStays: return;
        // Not damage: the file may be fine and only out of reach now, so it is never saved over.
        case StoredFileRead::Unreadable: _unreadable = true; return;
        case StoredFileRead::Read: break;
    }

    SettingsDamage damage;
    _values = ParseSettingsText(data, damage);
    // Line numbers start at 1, so 0 means that every line parsed.
    if (!damage.line) {
        WarnIfADamagedCopyIsNewer(_file, true);
        return;
    }
    // The salvaged values replace the file at once, so a crash or kill before exit loses nothing more.
    const SalvageResult salvage = SalvageDamagedFile(_file, data, FormatSettingsText(_values));
    // The copy is there but the salvage did not reach the file, so the next Flush tries again.
    // Without a copy this asks for no write, as the damaged original is then the only record.
    if (salvage.aside && !salvage.saved) _dirty = true;
    Log::Warning("Settings file '{}' is damaged (line {}: {}); {} of {} lines dropped, {}", _file.string(), damage.line,
                 damage.reason, damage.dropped, damage.lines, salvage.note);
}

// The getters never convert: an int 1 read with GetFloat gives `def`, as get_if returns null for
// another type.
int SettingsStore::GetInt(std::string_view key, int def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

// Returns a copy, so the result stays valid when the key is later set or deleted.
std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void SettingsStore::Set(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        // Comes before the move below, which leaves `value` without its contents.
        Note(key, value);
        _values.emplace(std::string(key), std::move(value));
        _dirty = true;
        return;
    }
    // Compare floats by bits so that 0 -> -0 still counts as a change.
    auto sameFloat = [](const Value& a, const Value& b) {
        // By bits 0.0f is 0x00000000 and -0.0f is 0x80000000, so they differ, while a NaN equals
        // the same NaN and does not cause a write each time it is set. A stored int never matches
        // a float.
        return std::holds_alternative<float>(a) && std::holds_alternative<float>(b) &&
               std::bit_cast<uint32_t>(std::get<float>(a)) == std::bit_cast<uint32_t>(std::get<float>(b));
    };
    // Comparing variants checks the type first, so an int 1 replaced by the string "1" is a
    // change.
    bool same = std::holds_alternative<float>(value) ? sameFloat(it->second, value) : it->second == value;
    if (same) return;
    Note(key, value);
    it->second = std::move(value);
    _dirty = true;
}

// Keeps the last change for each key, with nullopt for a deletion. Once a file has been read or
// written there is nothing to merge with, so nothing is recorded.
void SettingsStore::Note(std::string_view key, std::optional<Value> value) {
    if (!_unread) return;
    if (auto it = _changes.find(key); it != _changes.end()) it->second = std::move(value);
    else _changes.emplace(std::string(key), std::move(value));
}

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, value); }
void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
// The string is built here because a string_view does not convert to the variant by itself.
void SettingsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool SettingsStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    Note(key, std::nullopt);
    _values.erase(it);
    _dirty = true;
}

void SettingsStore::DeleteAll() {
    // The clear outdates all earlier changes. It is remembered even when _values is empty, so that
    // a later merge starts from nothing and not from the file's contents.
    if (_unread) {
        _clearedSinceStart = true;
        _changes.clear();
    }
    if (_values.empty()) return;
    _values.clear();
    _dirty = true;
}

bool SettingsStore::ReadyToWrite() {
    // Nothing clears _unreadable, so this store refuses for as long as it lives, but warns only
    // the first time.
    if (_unreadable) {
        if (!_warnedUnreadable)
            Log::Warning("Settings are not saved to '{}': it could not be read at start", _file.string());
        _warnedUnreadable = true;
        return false;
    }
    if (!_unread) return true;
    std::string data, why;
    // Looks again at each save until one succeeds, since the file may have been created after
    // Load.
    switch (ReadRegularFile(_file, data, why)) {
        case FileReadResult::Missing: return true;
        case FileReadResult::Directory:
        case FileReadResult::Failed:
            Log::Warning("Settings are not saved to '{}' yet: {}", _file.string(), why);
            return false;
        case FileReadResult::Ok: break;
    }
    // It appeared since the start: it keeps what this session never touched.
    SettingsDamage damage;
    SettingsValues merged = _clearedSinceStart ? SettingsValues() : ParseSettingsText(data, damage);
    // If the file holds volume 0.8 and best 65300 and this session set only volume to 0.5, the
    // result is volume 0.5 and best 65300. A nullopt removes the key.
    for (const auto& [key, value] : _changes) {
        if (value) merged.insert_or_assign(key, *value);
        else merged.erase(key);
    }
    // Reads now see the file's values too. _changes and _unread stay until MarkSaved, so after a
    // failed write the next try merges again with whatever the file holds then.
    _values = std::move(merged);
    return true;
}

// No text means either that nothing needs saving or that saving is not possible now; Flush tells
// them apart by checking _dirty first. Not const, because the merge may replace _values.
std::optional<std::string> SettingsStore::PendingText() {
    if (!_dirty || _file.empty() || !ReadyToWrite()) return std::nullopt;
    return FormatSettingsText(_values);
}

// Call it only once the text from PendingText is in place, with no Set or deletion in between:
// that change would lose its dirty flag and stay unsaved until another one. Later saves write
// without looking for a file to merge.
void SettingsStore::MarkSaved() {
    _dirty = false;
    _unread = false;
    _clearedSinceStart = false;
    _changes.clear();
}

bool SettingsStore::Flush() {
    if (!_dirty) return true;
    // A store in memory has nowhere to write, so it reports success.
    if (_file.empty()) {
        _dirty = false;
        return true;
    }

    const std::optional<std::string> out = PendingText();
    if (!out) return false;
    std::error_code ec;
    if (fs::path dir = _file.parent_path(); !dir.empty()) fs::create_directories(dir, ec);
    // If the folder could not be created, `ec` already holds the reason and the write is not
    // tried. _dirty stays set on failure, so the next Flush tries again.
    if (ec || !WriteFileAtomically(_file, *out, ec)) {
        Log::Warning("Could not save settings to '{}': {}", _file.string(), ec.message());
        return false;
    }
    MarkSaved();
    return true;
}

}  // namespace hk
