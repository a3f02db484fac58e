#pragma once
// Whole-file replacement that a crash or power cut cannot leave half-written, and the careful
// reading and setting aside that go with it.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace hk {

/// Replaces `target` with `contents`: writes a uniquely named temporary file next to it
/// (`<target>.tmp.<pid>.<n>`), fsyncs it, renames it over the target and fsyncs the directory.
/// Readers see either the old file or the new one, never a mix.
/// `beforeRename` runs after the temporary file is complete and synced; returning false aborts
/// (tests use it to stand in for a crash): the temporary file is removed, the target is untouched.
/// The directory must already exist. On failure returns false and, in the overload that takes it,
/// sets `error` (operation_canceled when the hook aborted).
/// With `keptTemporary`, an abort keeps the temporary file whole and synced and names it there
/// (FileCommit stages files so).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         std::error_code& error, const std::function<bool()>& beforeRename = {},
                         std::filesystem::path* keptTemporary = nullptr);
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         const std::function<bool()>& beforeRename = {});

/// Writes `contents` to `target`, an output the player named (a report, a screenshot, an export):
/// a regular file there, or none, is replaced atomically as above. A symbolic link is followed
/// and what it leads to written the same way. A FIFO, a device, a directory or a socket at the
/// path is refused and left as it was. False with `error` naming the path and why.
bool WriteOutputFile(const std::filesystem::path& target, std::string_view contents, std::string& error);
/// Why `target` cannot be an output as above ("it is a FIFO"), or empty when it can: then
/// `resolved` is the file to write (what a link there leads to). Outputs written as they go (a
/// recording) check with this first.
std::string OutputFileProblem(const std::filesystem::path& target, std::filesystem::path& resolved);

enum class FileReadResult { Ok, Missing, Directory, Failed };

/// Files larger than this are refused by ReadRegularFile unless a caller allows more.
inline constexpr size_t kMaxReadBytes = size_t{64} << 20;

/// Reads all of `file` into `data` if it is a regular file of at most `maxBytes`. Anything else
/// in its place is refused without blocking (a FIFO or a device would hang the start or never
/// end): Directory, or Failed with `why`; so is a file that cannot be read or is too large.
/// Failed is no sign of damage: the file may be sound and only out of reach now. Missing also
/// covers a folder on the way that is missing or a plain file (`obstacle` then says which).
FileReadResult ReadRegularFile(const std::filesystem::path& file, std::string& data, std::string& why,
                               size_t maxBytes = kMaxReadBytes, bool* obstacle = nullptr);
/// `file` opened for reading as a stream if it is a regular file of at most `maxBytes` (for
/// decoders that read as they go); null with `why` otherwise, without blocking on a FIFO.
std::FILE* OpenRegularFile(const std::filesystem::path& file, std::string& why, size_t maxBytes = kMaxReadBytes);

/// The same for the first `bytes` bytes at most (a header), whatever the file's size.
FileReadResult ReadRegularFileHead(const std::filesystem::path& file, std::string& data, std::string& why,
                                   size_t bytes);

/// Renames a damaged `file` to `<file>.corrupt` (`.corrupt.1`, `.corrupt.2`, ... when taken),
/// never replacing an earlier copy: that may be the only record of what was lost. The new path,
/// or nullopt with `why` saying what failed.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string& why);

/// Writes `bytes` (a damaged file's contents, as read) to the first free `<file>.corrupt`
/// name as MoveFileAside picks it, leaving `file` where it is: until something replaces it,
/// the original is the only copy there is. The new path, or nullopt with `why`.
std::optional<std::filesystem::path> CopyFileAside(const std::filesystem::path& file, std::string_view bytes,
                                                   std::string& why);

/// What became of a damaged file: where its original went, whether the salvage replaced it, and
/// a note saying so for the warning.
struct SalvageResult {
    std::optional<std::filesystem::path> aside;
    bool saved = false;
    std::string note;
};

/// Copies `original` (the damaged `file`'s bytes as read) aside with CopyFileAside, then, only
/// once that copy is safe, replaces `file` with `salvaged` at once, so that a crash or kill later
/// loses nothing more.
SalvageResult SalvageDamagedFile(const std::filesystem::path& file, std::string_view original,
                                 std::string_view salvaged);

/// Creates `target`, which must not exist yet, with `contents`, synced. False with `error`
/// (file_exists when the name is taken); a partly written file is removed.
bool WriteNewFile(const std::filesystem::path& target, std::string_view contents, std::error_code& error);

/// Removes the temporary files of `target` that a killed writer left behind: those whose
/// process is gone. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& target);
/// The same for every file in `folder` (not below it).
int RemoveStaleTemporariesIn(const std::filesystem::path& folder);

/// The steps the functions here take on disk, for tests that stand in for a crash or a full
/// disk at each of them.
enum class FileStep { Write, Rename, Remove };
/// Runs before every write of a file's contents, every rename and every removal made here (and
/// in FileCommit); an error it returns fails that step as the system would have. Empty: none.
using FileStepHook = std::function<std::error_code(FileStep step, const std::filesystem::path& path)>;
void SetFileStepHook(FileStepHook hook);
/// What the hook says about a step (no error without a hook).
std::error_code CheckFileStep(FileStep step, const std::filesystem::path& path);

/// What a store found when it went to load its file (ReadStoredFile).
enum class StoredFileRead { Read, Missing, Obstacle, DirectoryMoved, DirectoryStays, Unreadable };

/// The start every store's load shares: stale temporaries removed, then `file` read into `data`
/// if it is a regular file. A directory in its place holds nothing to salvage and is moved aside
/// so the store can write beside it (DirectoryStays when even that failed). A file that cannot be
/// read is no sign of damage (Unreadable): it must never be written over. Either gets one warning
/// naming the file as `what` ("settings file") and saying that `fallback` applies. Obstacle: the
/// file cannot be there yet, as a plain file stands where its folder should be; the store keeps
/// its changes and writes them once the way is clear (each failed save warns).
StoredFileRead ReadStoredFile(const std::filesystem::path& file, std::string_view what, std::string_view fallback,
                              std::string& data);

}  // namespace hk
