/*
 * Keeps the split book in a file between sessions while guarding any file it did not read. Load
 * may leave a flag behind when it got no contents, and PendingText turns those flags into the
 * decision whether a write is allowed. Save asks PendingText, writes, then calls MarkSaved; a
 * caller that writes the pending text itself has to keep the same order.
 */
#include "game/speedrun/splits_file.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

namespace hk {

namespace {
std::string Text(const SplitBook& book) { return book.ToText(); }
}  // namespace

void SplitsFile::Load(SplitBook& book) {
    book = SplitBook();
    if (_file.empty()) return;
    std::string data;
    switch (ReadStoredFile(_file, "splits file", "this session's splits are kept in memory only", data)) {
        case StoredFileRead::Missing:
        case StoredFileRead::Obstacle: _unread = true; return;
        case StoredFileRead::DirectoryMoved:
        case StoredFileRead::DirectoryStays: return;
        // Not damage: the file may be sound and only out of reach now, so it is never written over.
        case StoredFileRead::Unreadable: _unreadable = true; return;
        case StoredFileRead::Read: break;
    }
    std::string error;
    // A failed parse still leaves the categories that parsed in the book, so the salvage below can
    // write them out as the file's new contents.
    if (book.FromText(data, error)) return;
    // The original stays where it is until its copy is safe and what parsed replaces it.
    const SalvageResult salvage = SalvageDamagedFile(_file, data, Text(book));
    Log::Warning("Splits file '{}' is damaged ({}); kept {} categor{}, {}", _file.string(), error,
                 book.categories().size(), book.categories().size() == 1 ? "y" : "ies", salvage.note);
}

std::optional<std::string> SplitsFile::PendingText(const SplitBook& book) {
    if (_file.empty()) return std::nullopt;
    if (_unread) {
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as something being
        // there. Once set, _unreadable is not cleared again, which ends saving for this object.
        const auto there = std::filesystem::symlink_status(_file, ec).type();
        if (there != std::filesystem::file_type::not_found && !ec) _unreadable = true;
    }
    if (_unreadable) {
        if (!_warnedUnreadable)
            Log::Warning("Splits are not saved to '{}': {}", _file.string(),
                         _unread ? "a file has appeared there that was not read at start" : "it could not be read at start");
        _warnedUnreadable = true;
        return std::nullopt;
    }
    return Text(book);
}

bool SplitsFile::Save(const SplitBook& book) {
    if (_file.empty()) return true;
    const std::optional<std::string> text = PendingText(book);
    if (!text) return false;
    std::error_code ec;
    std::filesystem::create_directories(_file.parent_path(), ec);
    if (!WriteFileAtomically(_file, *text, ec)) {
        Log::Error("cannot keep the splits: {}: {}", _file.string(), ec.message());
        return false;
    }
    // Without this the next PendingText would find the file just written, take it for a foreign
    // one and stop saving.
    MarkSaved();
    return true;
}

}  // namespace hk
