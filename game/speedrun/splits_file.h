#pragma once
// The player's stored splits, read and kept the way the settings are: a file that cannot be
// read now (no permission, a FIFO or device in its place) is no damage, so it is reported once
// and never written over while the run's splits live in memory; a damaged file is copied to
// `<file>.corrupt` (`.corrupt.1`, ... if taken) and the categories that parsed replace it at once.
// Found missing at start (or with a plain file where its folder should be), it is written once
// the way is clear, unless a file has appeared there meanwhile: that one is never replaced.

#include "game/speedrun/split_book.h"

#include <filesystem>
#include <optional>
#include <string>

namespace hk {

class SplitsFile {
public:
    SplitsFile() = default;
    /// An empty path keeps the splits in memory only.
    explicit SplitsFile(std::filesystem::path file) : _file(std::move(file)) {}

    /// Fills `book` with what the file holds, warning about anything wrong with it.
    void Load(SplitBook& book);
    /// Writes `book`; false, with a warning, when it could not be or must not be (the file was
    /// unreadable at start: one warning for that).
    bool Save(const SplitBook& book);
    /// For a save of several files as one: the text Save would write now, or nothing when it
    /// must not write (with the same warning).
    std::optional<std::string> PendingText(const SplitBook& book);
    /// That text is in place.
    void MarkSaved() { _unread = false; }

    const std::filesystem::path& path() const { return _file; }
    bool unreadable() const { return _unreadable; }

private:
    std::filesystem::path _file;
    bool _unreadable = false;
    bool _warnedUnreadable = false;
    // No file was read at start: one that has appeared since is not this session's to replace.
    bool _unread = false;
};

}  // namespace hk
