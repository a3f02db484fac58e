/*
 * Replaces or removes several files as one step that can be finished after a crash. Stage leaves a
 * complete temporary beside each target and Remove records a target with an empty staged path;
 * Commit lists these pairs in a journal and passes them to Apply. RecoverCommit turns a journal
 * found at start back into the same pairs and runs the same Apply, so each of its steps must bear
 * being repeated. RecoverCommit belongs before a new Commit on the same journal, whose write would
 * replace the old list.
 */
#include "platform/settings/file_commit.h"

#include "platform/settings/atomic_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "hingeknight-commit 1";
constexpr size_t kMaxJournalBytes = 64 * 1024;
// Stage and Remove stop at the same limit ParseJournal enforces, so a journal is never refused for
// its number of entries.
constexpr size_t kMaxEntries = 64;

// Call it straight after the failed system call: another call in between may change errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

// A bare file name has an empty parent path, which open() cannot take, so "saves.journal" gives
// ".".
fs::path Folder(const fs::path& journal) {
    const fs::path dir = journal.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// A name the journal may hold: relative, inside its folder, printable, no spaces.
bool Plain(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    // A space separates the two names on a journal line and a newline ends it, so neither may
    // occur in a name. Without the cast, bytes from 0x80 up would be negative where char is signed
    // and UTF-8 names would be refused.
    for (const char c : relative)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    const fs::path p{std::string(relative)};
    // The empty part catches a trailing slash: "speedrun/" splits into "speedrun" and "".
    for (const fs::path& part : p)
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

// A rename or removal is sure to outlast a power cut only once its folder is synced. EINVAL and
// ENOTSUP count as success, because some file systems cannot sync a folder at all.
bool SyncFolder(const fs::path& dir, std::error_code& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    // Taken before close(), which may overwrite errno.
    if (!ok) error = LastError();
    ::close(fd);
    return ok;
}

// Renames each staged file over its target (one already gone was renamed before), syncs the
// folders and removes the journal.
bool Apply(const fs::path& journal, const std::vector<std::pair<fs::path, fs::path>>& entries, std::error_code& error) {
    std::set<fs::path> folders{Folder(journal)};
    for (const auto& [staged, target] : entries) {
        folders.insert(Folder(target));
        if (staged.empty()) {
            if ((error = CheckFileStep(FileStep::Remove, target))) return false;
            // ENOENT is success: the target was never there, or an earlier run of this journal
            // removed it.
            if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
                error = LastError();
                return false;
            }
            continue;
        }
        if ((error = CheckFileStep(FileStep::Rename, target))) return false;
        if (::rename(staged.c_str(), target.c_str()) != 0 && errno != ENOENT) {
            error = LastError();
            return false;
        }
    }
    // The renames must be on disk before the journal goes. Otherwise a power cut could keep the
    // journal's removal but lose a rename, leaving a mix of old and new files that no later start
    // would finish.
    for (const fs::path& dir : folders)
        if (!SyncFolder(dir, error)) return false;
    if ((error = CheckFileStep(FileStep::Remove, journal))) return false;
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
        error = LastError();
        return false;
    }
    // Makes the journal's removal last; a journal that came back would run its "remove" lines
    // again.
    return SyncFolder(Folder(journal), error);
}

// Works on the text of the paths alone, so the file need not exist. A target outside the folder
// comes out as "../x" or empty, and Plain refuses both.
std::string Relative(const fs::path& folder, const fs::path& file) {
    return file.lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
}

}  // namespace

FileCommit::FileCommit(fs::path journal) : _journal(std::move(journal)) {}

FileCommit::~FileCommit() {
    // After the journal is written its temporaries belong to the commit, and the next start may
    // still need them.
    if (_committed) return;
    for (const auto& [staged, target] : _entries)
        if (!staged.empty() && !CheckFileStep(FileStep::Remove, staged)) ::unlink(staged.c_str());
}

// Only takes note: the target stays on disk until Apply runs, and a FileCommit destroyed without
// Commit leaves it alone.
void FileCommit::Remove(const fs::path& target) {
    const std::string relative = Relative(Folder(_journal), target);
    if (Plain(relative) && _entries.size() < kMaxEntries) _entries.emplace_back(fs::path(), target);
}

bool FileCommit::Stage(const fs::path& target, std::string_view contents, std::error_code& error) {
    error.clear();
    const std::string relative = Relative(Folder(_journal), target);
    if (!Plain(relative) || _entries.size() >= kMaxEntries) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    fs::create_directories(Folder(target), error);
    if (error) return false;
    // The temporary stays: its name goes into the journal and the commit renames it.
    fs::path staged;
    const bool written = WriteFileAtomically(target, contents, error, [&] { return false; }, &staged);
    // The hook always aborts, so operation_canceled is the one good outcome here. The fallback to
    // io_error makes sure a false return carries an error.
    if (written || error != std::errc::operation_canceled) {
        if (!error) error = std::make_error_code(std::errc::io_error);
        return false;
    }
    // Clears the expected operation_canceled, so a caller looking at `error` sees success.
    error.clear();
    // A target staged twice has two entries, renamed in this order, so the later contents win.
    _entries.emplace_back(std::move(staged), target);
    return true;
}

bool FileCommit::Commit(std::error_code& error) {
    error.clear();
    const fs::path folder = Folder(_journal);
    std::string text(kHeader);
    text += '\n';
    // The words "remove" and "end" cannot be mistaken for a staged file, whose name contains
    // ".tmp.".
    for (const auto& [staged, target] : _entries)
        text += fmt::format("{} {}\n", staged.empty() ? std::string("remove") : Relative(folder, staged),
                            Relative(folder, target));
    text += fmt::format("end {}\n", _entries.size());
    if (!WriteFileAtomically(_journal, text, error)) return false;
    // Set before Apply so that the destructor keeps the temporaries even when a rename fails.
    _committed = true;  // from here the next start finishes what this one does not
    return Apply(_journal, _entries, error);
}

namespace {

// The journal's entries; false with `why` when it is not one we wrote whole.
bool ParseJournal(const fs::path& journal, std::string_view text,
                  std::vector<std::pair<fs::path, fs::path>>& entries, std::string& why) {
    // Touches nothing on disk, so a journal that breaks off at its last line has moved no file. On
    // false `entries may hold the lines read so far and must not be applied.
    const fs::path folder = Folder(journal);
    size_t count = 0;
    bool ended = false;
    int line = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t nl = rest.find('\n');
        ++line;
        // Commit ends each line with "\n", so a last line without one was cut short, even if its
        // names look whole.
        if (nl == std::string_view::npos) {
            why = fmt::format("line {} is cut off", line);
            return false;
        }
        const std::string_view l = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        if (ended) {
            why = fmt::format("line {}: text after its end", line);
            return false;
        }
        if (line == 1) {
            if (l != kHeader) {
                why = fmt::format("line 1: expected \"{}\"", kHeader);
                return false;
            }
            continue;
        }
        const size_t space = l.find(' ');
        if (space == std::string_view::npos || l.find(' ', space + 1) != std::string_view::npos) {
            why = fmt::format("line {}: expected two names", line);
            return false;
        }
        const std::string_view a = l.substr(0, space), b = l.substr(space + 1);
        if (a == "end") {
            const auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), count);
            // The whole field must be the number: "3x" parses as 3 but stops before the x. "end 3"
            // after two entries fails too, as a line was lost.
            if (ec != std::errc() || end != b.data() + b.size() || count != entries.size()) {
                why = fmt::format("line {}: the end does not count {} entries", line, entries.size());
                return false;
            }
            ended = true;
            continue;
        }
        // Apply renames over or unlinks this path, so a target such as "../x" must not get past
        // here.
        if (entries.size() >= kMaxEntries || !Plain(b)) {
            why = fmt::format("line {}: not a file of this folder", line);
            return false;
        }
        if (a == "remove") {
            entries.emplace_back(fs::path(), folder / std::string(b));
            continue;
        }
        // A staged file is its target's temporary: `<target>.tmp.<pid>.<n>` beside it.
        if (!Plain(a) || !a.starts_with(std::string(b) + ".tmp.")) {
            why = fmt::format("line {}: not a staged file and its target", line);
            return false;
        }
        entries.emplace_back(folder / std::string(a), folder / std::string(b));
    }
    if (!ended) {
        why = "it has no end";
        return false;
    }
    return true;
}

}  // namespace

CommitRecovery RecoverCommit(const fs::path& journal, std::string& note) {
    note.clear();
    std::string text, why;
    CommitRecovery result = CommitRecovery::None;
    std::vector<std::pair<fs::path, fs::path>> entries;
    // Temporaries of the journal itself come from a commit that died before its rename, so it
    // never took effect.
    RemoveStaleTemporaries(journal);
    switch (ReadRegularFile(journal, text, why, kMaxJournalBytes)) {
        case FileReadResult::Missing: break;
        case FileReadResult::Directory:
        case FileReadResult::Failed:
            // Its commit may be half done: the staged files stay for someone to look at.
            note = fmt::format("cannot read the saves journal '{}': {}; an interrupted save may be left unfinished",
                               journal.string(), why);
            // Returns before the clean-up below, which would delete the temporaries this journal
            // may name.
            return CommitRecovery::Failed;
        case FileReadResult::Ok:
            if (!ParseJournal(journal, text, entries, why)) {
                std::string asideWhy;
                const auto aside = MoveFileAside(journal, asideWhy);
                note = fmt::format("the saves journal '{}' is damaged ({}); {}", journal.string(), why,
                                   aside ? "moved aside to '" + aside->string() + "'" : "it stays (" + asideWhy + ")");
                return CommitRecovery::Damaged;
            }
            {
                std::error_code ec;
                // Renames done before the crash are passed over as ENOENT. If this fails before
                // the journal is removed, the next start tries again.
                if (!Apply(journal, entries, ec)) {
                    note = fmt::format("cannot finish the save the saves journal '{}' names: {}", journal.string(),
                                       ec.message());
                    return CommitRecovery::Failed;
                }
            }
            note = fmt::format("finished an interrupted save of {} file{}", entries.size(), entries.size() == 1 ? "" : "s");
            result = CommitRecovery::Finished;
            break;
    }
    // What is left of a save that never reached its journal.
    std::set<fs::path> folders{Folder(journal)};
    for (const auto& entry : entries) folders.insert(Folder(entry.second));
    // Must follow Apply: the staged files of a dead process look stale too, and removing them
    // earlier would lose the commit. Each folder is listed by itself because the call does not go
    // into subfolders.
    for (const fs::path& dir : folders) RemoveStaleTemporariesIn(dir);
    return result;
}

}  // namespace hk
