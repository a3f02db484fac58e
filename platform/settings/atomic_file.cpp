/*
 * Replaces, reads and tidies files so that an interrupted save leaves the old contents in place.
 * WriteFileAtomically is the core: it fills a temporary beside the target, syncs it, renames it
 * over the target and syncs the folder. Temporaries carry their writer's process id, by which the
 * stale removal tells leftovers from files still in use. Reads check the opened descriptor and cap
 * the size, and damaged files are kept under a .corrupt name. A hook shared by the whole process
 * can make write, rename and remove steps fail.
 */
#include "platform/settings/atomic_file.h"

#include "platform/log/log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {

namespace {

// Call it straight after the failing call, before anything else can change errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

// A local static is built on first use, so the hook is ready even if it is asked for during static
// initialisation.
FileStepHook& Hook() {
    static FileStepHook hook;
    return hook;
}

// Creates a temporary in the target's own folder, because a rename cannot cross file systems. For
// "save.json" and process 4711 the first name is "save.json.tmp.4711.0". RemoveStale parses this
// form, so the two must change together.
int OpenFreshTemp(const std::filesystem::path& target, std::filesystem::path& tmp, std::error_code& error) {
    // Shared by all calls and atomic, so threads saving the same target get different names.
    static std::atomic<unsigned> counter{0};
    // A stale temp from an earlier crash may hold any of these names; O_EXCL skips past it.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        tmp = target;
        tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        // Only a taken name is worth another try; a missing folder or a lack of permission would
        // fail the same way again.
        if (errno != EEXIST) {
            error = LastError();
            return -1;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return -1;
}

bool WriteAll(int fd, const std::filesystem::path& path, std::string_view data, std::error_code& error) {
    // The hook is asked once per file, before the first byte is written.
    if ((error = CheckFileStep(FileStep::Write, path))) return false;
    while (!data.empty()) {
        // write may take fewer bytes than it was given: if 4096 of 10000 are taken, the loop goes
        // on with the other 5904.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = LastError();
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes all of `data` to `fd` (the file `path`), syncs it when asked and closes it, whatever
// failed; false with the first failure in `error`. close can report a deferred write error (e.g.
// on network file systems).
bool WriteSyncClose(int fd, const std::filesystem::path& path, std::string_view data, bool sync, std::error_code& error) {
    bool written = WriteAll(fd, path, data, error);
    // The data must reach the disk before the caller renames the file, or a power cut could leave
    // the new name on incomplete contents.
    if (written && sync && ::fsync(fd) != 0) {
        error = LastError();
        written = false;
    }
    // close comes first in the condition so that it runs after a failure too, while `written`
    // keeps its error from replacing the earlier one.
    if (::close(fd) != 0 && written) {
        error = LastError();
        written = false;
    }
    return written;
}

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power cut.
bool SyncDirectory(const std::filesystem::path& dir, std::error_code& error) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    // Some file systems cannot sync a directory at all; the rename itself has still happened.
    if (!ok && (errno == EINVAL || errno == ENOTSUP)) ok = true;
    if (!ok) error = LastError();
    ::close(fd);
    return ok;
}

// Removes a partly written file on every early return until Release is called. It holds a
// reference, so the path must outlive the guard and keep its value.
class TempFileGuard {
public:
    explicit TempFileGuard(const std::filesystem::path& p) : _path(p) {}
    ~TempFileGuard() {
        // A hook that refuses the removal leaves the file behind, as a crash at this point would.
        if (_armed && !CheckFileStep(FileStep::Remove, _path)) ::unlink(_path.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void Release() { _armed = false; }

private:
    const std::filesystem::path& _path;
    bool _armed = true;
};

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         std::error_code& error, const std::function<bool()>& beforeRename,
                         std::filesystem::path* keptTemporary) {
    error.clear();
    std::filesystem::path dir = target.parent_path();
    // A bare name such as "save.json" has no parent path, and opening an empty path would fail.
    if (dir.empty()) dir = ".";

    std::filesystem::path tmp;
    int fd = OpenFreshTemp(target, tmp, error);
    if (fd < 0) return false;
    // Set up only once the temporary exists, so a failed creation has nothing to remove.
    TempFileGuard guard(tmp);

    if (!WriteSyncClose(fd, tmp, contents, true, error)) return false;

    // The callback runs when the new contents are complete and synced but the target is still
    // untouched. Returning false cancels the save, and the temporary then survives only if the
    // caller asked for its path.
    if (beforeRename && !beforeRename()) {
        error = std::make_error_code(std::errc::operation_canceled);
        if (keptTemporary) {
            guard.Release();
            *keptTemporary = tmp;
        }
        return false;
    }
    if ((error = CheckFileStep(FileStep::Rename, target))) return false;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        error = LastError();
        return false;
    }
    // The temporary's name is gone after the rename, so the guard has nothing left to remove.
    guard.Release();
    // A false from here differs from the earlier ones: the target already has the new contents,
    // but the rename may not survive a power cut.
    return SyncDirectory(dir, error);
}

// An empty hook turns the checks off again.
void SetFileStepHook(FileStepHook hook) { Hook() = std::move(hook); }

// The empty error code returned without a hook tests as false, so callers carry on.
std::error_code CheckFileStep(FileStep step, const std::filesystem::path& path) {
    return Hook() ? Hook()(step, path) : std::error_code();
}

// Returns why the target cannot be written, or an empty string if it can. `resolved` receives the
// path to write to, which differs from `target` when that is a link.
std::string OutputFileProblem(const std::filesystem::path& target, std::filesystem::path& resolved) {
    namespace fs = std::filesystem;
    std::error_code ec;
    resolved = target;
    // A link is kept and what it leads to written, as writing through it would.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        resolved = fs::weakly_canonical(target, ec);
        if (ec) return ec.message();
    }
    // Only a regular file is ever replaced: a file renamed over a device or a FIFO would take its
    // place, and writing into one in place could wait for good.
    switch (fs::symlink_status(resolved, ec).type()) {
        // A missing file is no problem, as the write creates it.
        case fs::file_type::not_found:
        case fs::file_type::regular: return {};
        case fs::file_type::fifo: return "it is a FIFO";
        case fs::file_type::character:
        case fs::file_type::block: return "it is a device";
        case fs::file_type::directory: return "it is a directory";
        case fs::file_type::socket: return "it is a socket";
        default: return ec ? ec.message() : "it is not a regular file";
    }
}

bool WriteOutputFile(const std::filesystem::path& target, std::string_view contents, std::string& error) {
    std::filesystem::path path;
    if (const std::string problem = OutputFileProblem(target, path); !problem.empty()) {
        error = "cannot write '" + target.string() + "': " + problem;
        return false;
    }
    std::error_code ec;
    // Writes to the resolved path so that a link stays a link, while the messages name the path
    // the caller gave.
    if (WriteFileAtomically(path, contents, ec)) return true;
    error = "cannot write '" + target.string() + "': " + ec.message();
    return false;
}

bool WriteNewFile(const std::filesystem::path& target, std::string_view contents, std::error_code& error) {
    error.clear();
    // O_EXCL makes the existence check and the creation one step, so an existing file is left
    // alone and reported as file_exists. CopyFileAside relies on that error to try its next name.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    // Guarded only after the creation succeeded; any earlier, a failure would delete a file that
    // was already there.
    TempFileGuard guard(target);
    if (!WriteSyncClose(fd, target, contents, true, error)) return false;
    guard.Release();
    return true;
}

namespace {

// Removes `<dir>/<name>.tmp.<pid>.<n>` files of writers that are gone, for every name, or only
// `only` when it is given.
int RemoveStale(const std::filesystem::path& dir, const std::string* only) {
    int removed = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        size_t at = 0;
        if (only) {
            if (!name.starts_with(*only + ".tmp.")) continue;
            // 5 is the length of ".tmp.".
            at = only->size() + 5;
        } else {
            // The last mark is used because the target's own name may contain ".tmp." as well. A
            // mark at 0 would leave no target name.
            const size_t mark = name.rfind(".tmp.");
            if (mark == std::string::npos || mark == 0) continue;
            at = mark + 5;
        }
        // <target>.tmp.<pid>.<n>: a writer that is still running may be about to rename it.
        const std::string_view rest = std::string_view(name).substr(at);
        long pid = 0;
        unsigned n = 0;
        const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // The process id must be followed by a dot and the counter must run to the end of the
        // name, so "a.tmp.4711.0" matches and "a.tmp.4711.0.bak" does not. Ids of 0 and below are
        // refused because kill takes them to mean groups of processes.
        if (err != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '.' || pid <= 0)
            continue;
        const auto [last, err2] = std::from_chars(end + 1, rest.data() + rest.size(), n);
        if (err2 != std::errc() || last != rest.data() + rest.size()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Any answer but
        // ESRCH, such as a refusal for another user's process, counts as still running.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (!it->is_regular_file(ec)) continue;
        if (CheckFileStep(FileStep::Remove, it->path())) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string name = target.filename().string();
    return RemoveStale(dir, &name);
}

int RemoveStaleTemporariesIn(const std::filesystem::path& folder) { return RemoveStale(folder, nullptr); }

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         const std::function<bool()>& beforeRename) {
    std::error_code ignored;
    // Passing an error code selects the longer overload, so this does not call itself.
    return WriteFileAtomically(target, contents, ignored, beforeRename);
}

namespace {
FileReadResult ReadRegular(const std::filesystem::path& file, std::string& data, std::string& why, size_t maxBytes,
                           bool* obstacle, bool headOnly);
}  // namespace

FileReadResult ReadRegularFile(const std::filesystem::path& file, std::string& data, std::string& why,
                               size_t maxBytes, bool* obstacle) {
    return ReadRegular(file, data, why, maxBytes, obstacle, false);
}

std::FILE* OpenRegularFile(const std::filesystem::path& file, std::string& why, size_t maxBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the process's controlling one. The type is checked on the descriptor
    // afterwards, so the file checked is the file read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Only the fdopen branch returns early, and the stream then owns the descriptor. The other
    // branches set `why` and fall through to the close.
    if (::fstat(fd, &st) != 0) why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
    else if (static_cast<uintmax_t>(st.st_size) > maxBytes) why = "it is larger than " + std::to_string(maxBytes) + " bytes";
    else if (std::FILE* f = ::fdopen(fd, "rb")) return f;
    else why = std::strerror(errno);
    ::close(fd);
    return nullptr;
}

FileReadResult ReadRegularFileHead(const std::filesystem::path& file, std::string& data, std::string& why, size_t bytes) {
    return ReadRegular(file, data, why, bytes, nullptr, true);
}

namespace {
// Appends the file to `data` and reports how that went. With headOnly, maxBytes is where reading
// stops; otherwise a larger file is a failure. Bytes appended before a failure stay in `data`.
FileReadResult ReadRegular(const std::filesystem::path& file, std::string& data, std::string& why, size_t maxBytes,
                           bool* obstacle, bool headOnly) {
    if (obstacle) *obstacle = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return FileReadResult::Missing;
        // A plain file where a folder on the way should be: nothing can be there yet.
        if (errno == ENOTDIR) {
            if (obstacle) *obstacle = true;
            why = "a file stands where its folder should be";
            return FileReadResult::Missing;
        }
        why = std::strerror(errno);
        return FileReadResult::Failed;
    }
    struct stat st {};
    FileReadResult result = FileReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = FileReadResult::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a directory";
        result = FileReadResult::Directory;
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        result = FileReadResult::Failed;
    } else if (!headOnly && static_cast<uintmax_t>(st.st_size) > maxBytes) {
        why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        result = FileReadResult::Failed;
    }
    if (result == FileReadResult::Ok)
        data.reserve(data.size() + std::min(maxBytes, static_cast<size_t>(std::max<off_t>(st.st_size, 0))));
    char buf[16384];
    // `data` may already hold text, so the limit counts only what is added from here.
    const size_t start = data.size();
    while (result == FileReadResult::Ok) {
        const size_t room = maxBytes - (data.size() - start);
        if (headOnly && room == 0) break;
        // A head read asks for no more than the room left: with a limit of 20000 and full reads,
        // it takes 16384 bytes, then 3616. A whole read asks for a full buffer, so that bytes
        // beyond the limit show up.
        const ssize_t n = ::read(fd, buf, headOnly ? std::min(room, sizeof buf) : sizeof buf);
        // The size is checked again as it is read: the file may grow under us.
        if (n > 0 && data.size() - start + static_cast<size_t>(n) > maxBytes) {
            why = "it is larger than " + std::to_string(maxBytes) + " bytes";
            result = FileReadResult::Failed;
        } else if (n > 0) data.append(buf, static_cast<size_t>(n));
        else if (n == 0) break;
        else if (errno != EINTR) {
            why = std::strerror(errno);
            result = FileReadResult::Failed;
        }
    }
    ::close(fd);
    return result;
}
}  // namespace

// Writes the bytes beside the file under the first free name: ".corrupt", then ".corrupt.1",
// ".corrupt.2" and so on. Earlier copies are not overwritten.
std::optional<std::filesystem::path> CopyFileAside(const std::filesystem::path& file, std::string_view bytes,
                                                   std::string& why) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (WriteNewFile(aside, bytes, ec)) return aside;
        // Any error but a taken name, such as a full disk, would meet the next name too.
        if (ec != std::errc::file_exists) {
            why = ec.message();
            return std::nullopt;
        }
    }
    why = "too many earlier .corrupt copies";
    return std::nullopt;
}

SalvageResult SalvageDamagedFile(const std::filesystem::path& file, std::string_view original,
                                 std::string_view salvaged) {
    SalvageResult result;
    std::string why;
    result.aside = CopyFileAside(file, original, why);
    // The original must be kept before the file is replaced; if that fails, the file is left as it
    // was.
    if (!result.aside) {
        result.note = "could not copy the original aside (" + why + ")";
        return result;
    }
    result.note = "original kept as '" + result.aside->string() + "'";
    std::error_code ec;
    result.saved = WriteFileAtomically(file, salvaged, ec);
    if (!result.saved) result.note += ", saving the rest failed (" + ec.message() + ")";
    return result;
}

// Renames instead of copying, so it works for a directory too, whatever it holds.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        // Checked first because a rename may replace what has that name. symlink_status does not
        // follow links, so a link that leads nowhere also counts as taken.
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
        std::filesystem::rename(file, aside, ec);
        if (!ec) return aside;
        why = ec.message();
        return std::nullopt;
    }
    why = "too many earlier .corrupt copies";
    return std::nullopt;
}

StoredFileRead ReadStoredFile(const std::filesystem::path& file, std::string_view what, std::string_view fallback,
                              std::string& data) {
    // Clears what crashed writers left for this file; temporaries of running processes stay.
    RemoveStaleTemporaries(file);
    std::string why;
    bool obstacle = false;
    switch (ReadRegularFile(file, data, why, kMaxReadBytes, &obstacle)) {
        // Like a missing folder, said when a save cannot be made, not now.
        case FileReadResult::Missing: return obstacle ? StoredFileRead::Obstacle : StoredFileRead::Missing;
        case FileReadResult::Directory: {
            // Moving the directory away frees the path, so that a later save can put a file there.
            const auto aside = MoveFileAside(file, why);
            Log::Warning("Cannot read {} '{}': it is a directory; {}, {}", what, file.string(), fallback,
                         aside ? "moved aside to '" + aside->string() + "'" : "could not move it aside (" + why + ")");
            return aside ? StoredFileRead::DirectoryMoved : StoredFileRead::DirectoryStays;
        }
        case FileReadResult::Failed:
            Log::Warning("Cannot read {} '{}': {}; {} and the file is left as it is", what, file.string(), why,
                         fallback);
            return StoredFileRead::Unreadable;
        case FileReadResult::Ok: break;
    }
    return StoredFileRead::Read;
}

}  // namespace hk
