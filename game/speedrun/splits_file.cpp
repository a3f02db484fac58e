#include "game/speedrun/splits_file.h"

#include "platform/core/log.h"
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

namespace hk {

namespace {
std::string Text(const SplitBook& book) { return book.ToJson().dump(1) + "\n"; }
}  // namespace

void SplitsFile::Load(SplitBook& book) {
    book = SplitBook();
    if (_file.empty()) return;
    RemoveStaleTemporaries(_file);
    std::string data, why;
    switch (ReadRegularFile(_file, data, why)) {
        case FileReadResult::Missing: return;
        case FileReadResult::Directory: {
            // A directory holds no splits to salvage; the splits go beside it.
            const auto aside = MoveFileAside(_file, why);
            Log::Warning("Cannot read splits file '{}': it is a directory; {}", _file.string(),
                         aside ? "moved aside to '" + aside->string() + "'" : "could not move it aside (" + why + ")");
            return;
        }
        case FileReadResult::Failed:
            // Not damage: the file may be sound and only out of reach now, so it is never written over.
            _unreadable = true;
            Log::Warning("Cannot read splits file '{}': {}; this session's splits are kept in memory only and the "
                         "file is left as it is",
                         _file.string(), why);
            return;
        case FileReadResult::Ok: break;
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
