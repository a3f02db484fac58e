#include "platform/settings/atomic_file.h"

#include "platform/log/log.h"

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

std::error_code LastError() { return {errno, std::generic_category()}; }

int OpenFreshTemp(const std::filesystem::path& target, std::filesystem::path& tmp, std::error_code& error) {
    static std::atomic<unsigned> counter{0};
    // A stale temp from an earlier crash may hold any of these names; O_EXCL skips past it.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        tmp = target;
        tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = LastError();
            return -1;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return -1;
}

bool WriteAll(int fd, std::string_view data, std::error_code& error) {
    while (!data.empty()) {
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

// Writes all of `data` to `fd`, syncs it when asked and closes it, whatever failed; false with the
// first failure in `error`. close can report a deferred write error (e.g. on network file systems).
bool WriteSyncClose(int fd, std::string_view data, bool sync, std::error_code& error) {
    bool written = WriteAll(fd, data, error);
    if (written && sync && ::fsync(fd) != 0) {
        error = LastError();
        written = false;
    }
    if (::close(fd) != 0 && written) {
        error = LastError();
        written = false;
    }
    return written;
}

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

class TempFileGuard {
public:
    explicit TempFileGuard(const std::filesystem::path& p) : _path(p) {}
    ~TempFileGuard() {
        if (_armed) ::unlink(_path.c_str());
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
                         std::error_code& error, const std::function<bool()>& beforeRename) {
    error.clear();
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";

    std::filesystem::path tmp;
    int fd = OpenFreshTemp(target, tmp, error);
    if (fd < 0) return false;
    TempFileGuard guard(tmp);

    if (!WriteSyncClose(fd, contents, true, error)) return false;

    if (beforeRename && !beforeRename()) {
        error = std::make_error_code(std::errc::operation_canceled);
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        error = LastError();
        return false;
    }
    guard.Release();
    return SyncDirectory(dir, error);
}

bool WriteNewFile(const std::filesystem::path& target, std::string_view contents, std::error_code& error) {
    error.clear();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    TempFileGuard guard(target);
    if (!WriteSyncClose(fd, contents, true, error)) return false;
    guard.Release();
    return true;
}

bool WriteFileWhole(const std::filesystem::path& target, std::string_view contents, std::error_code& error) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return WriteFileAtomically(target, contents, error);
    // A device, a pipe or a link to one: a temporary beside it must not take its place.
    error.clear();
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    return WriteSyncClose(fd, contents, false, error);
}

int RemoveStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = target.filename().string() + ".tmp.";
    int removed = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // <target>.tmp.<pid>.<n>: a writer that is still running may be about to rename it.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        long pid = 0;
        const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (err != std::errc() || end == rest.data() || *end != '.' || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         const std::function<bool()>& beforeRename) {
    std::error_code ignored;
    return WriteFileAtomically(target, contents, ignored, beforeRename);
}

FileReadResult ReadRegularFile(const std::filesystem::path& file, std::string& data, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return FileReadResult::Missing;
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
    }
    char buf[16384];
    while (result == FileReadResult::Ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) data.append(buf, static_cast<size_t>(n));
        else if (n == 0) break;
        else if (errno != EINTR) {
            why = std::strerror(errno);
            result = FileReadResult::Failed;
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::filesystem::path> CopyFileAside(const std::filesystem::path& file, std::string_view bytes,
                                                   std::string& why) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (WriteNewFile(aside, bytes, ec)) return aside;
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

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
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
    RemoveStaleTemporaries(file);
    std::string why;
    switch (ReadRegularFile(file, data, why)) {
        case FileReadResult::Missing: return StoredFileRead::Missing;
        case FileReadResult::Directory: {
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
