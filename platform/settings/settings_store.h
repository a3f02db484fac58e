#pragma once
// The player's persisted settings and records: ints, floats and strings by key.
//
// File format (printable ASCII, one entry per line, "\n" line ends):
//
//     # Hinge Knight settings 1
//     f music%20volume 0.8
//     i best_time_ms 65300
//     s player_name Ada
//
// The first line is the header above. Each entry is `<type> <key> <value>` with type `i` (int,
// decimal), `f` (float, shortest form that reads back to the same bits: "-0", "1e-30", "inf")
// or `s` (string). Keys and string values are percent-escaped: every byte that is not printable
// ASCII, plus space and '%', is written as `%XX` (two hex digits), so any byte sequence fits on
// one line; an empty key or string is written as a lone `%`. Entries are sorted by key bytes so
// the file only changes where a value did. Blank lines and lines starting with '#' are ignored
// when loading.
//
// A damaged file never costs the player the values that still parse: bad lines are skipped
// (a last line without its line end counts as cut off), one warning names the file and the
// first bad line, the original is copied aside to `<file>.corrupt` (`.corrupt.1`,
// `.corrupt.2`, ... if taken) and the values that parse are saved over it at once. While a
// damaged copy is newer than the file, every start warns. A file that cannot be read (no
// permission, not a regular file) is no damage: defaults are used and it is never saved over.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace hk {

class SettingsStore {
public:
    /// Loads `file` now; a missing file simply means defaults. An empty path keeps the
    /// settings in memory only (tests, tools).
    explicit SettingsStore(std::filesystem::path file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    /// `<settingsDirOverride>/settings.cfg` if given, else `$HINGEKNIGHT_SETTINGS_DIR/settings.cfg`
    /// if set, else settings.cfg in the per-user preferences folder (on Linux
    /// `$XDG_DATA_HOME/HingeKnight/HingeKnight/`, a relative XDG_DATA_HOME ignored).
    static std::filesystem::path DefaultPath(std::string_view settingsDirOverride = {});

    const std::filesystem::path& path() const { return _file; }

    /// A key stored with another type reads as `def`.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    /// Visible to reads at once, persisted by Flush. Replaces a value of another type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Atomically writes the file (creating its directory) if anything changed since the last
    /// load or successful flush. False, with a warning, if it could not be written or was
    /// unreadable at load. A store that read no file at start writes over none it never read:
    /// a file that has appeared since gets this session's changes on top of what it holds.
    bool Flush();

    /// For a save of several files as one (FileCommit): the file's new text, when a flush would
    /// write one now; MarkSaved once that text is in place.
    std::optional<std::string> PendingText();
    void MarkSaved();

private:
    using Value = std::variant<int, float, std::string>;  // as SettingsValue

    void Load();
    void Set(std::string_view key, Value value);
    void Note(std::string_view key, std::optional<Value> value);
    /// Whether the values may be written now; merges a file that appeared since the start.
    bool ReadyToWrite();

    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _values;
    bool _dirty = false;
    bool _unreadable = false;  // the file exists but could not be read: never write over it
    bool _warnedUnreadable = false;
    // No file was read at start (none there yet, or no way to it): until the first write, what
    // changed since, so that a file found there then keeps what this session did not touch.
    bool _unread = false;
    bool _clearedSinceStart = false;
    std::map<std::string, std::optional<Value>, std::less<>> _changes;
};

}  // namespace hk
