#include "game/speedrun/splits_file.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

namespace hk {

namespace {
std::string Text(const SplitBook& book) { return book.ToJson().dump(1) + "\n"; }
}  // namespace

void SplitsFile::Load(SplitBook& book) {
    book = SplitBook();
    if (_file.empty()) return;
    std::string data;
    switch (ReadStoredFile(_file, "splits file", "this session's splits are kept in memory only", data)) {
        case StoredFileRead::Missing:
        case StoredFileRead::DirectoryMoved:
        case StoredFileRead::DirectoryStays: return;
        // Not damage: the file may be sound and only out of reach now, so it is never written over.
        case StoredFileRead::Unreadable: _unreadable = true; return;
        case StoredFileRead::Read: break;
    }
    std::string error;
    if (book.FromText(data, error)) return;
    // The original stays where it is until its copy is safe and what parsed replaces it.
    const SalvageResult salvage = SalvageDamagedFile(_file, data, Text(book));
    Log::Warning("Splits file '{}' is damaged ({}); kept {} categor{}, {}", _file.string(), error,
                 book.categories().size(), book.categories().size() == 1 ? "y" : "ies", salvage.note);
}

bool SplitsFile::Save(const SplitBook& book) {
    if (_file.empty()) return true;
    if (_unreadable) {
        if (!_warnedUnreadable)
            Log::Warning("Splits are not saved to '{}': it could not be read at start", _file.string());
        _warnedUnreadable = true;
        return false;
    }
    std::string error;
    if (book.Save(_file, error)) return true;
    Log::Error("cannot keep the splits: {}", error);
    return false;
}

}  // namespace hk
