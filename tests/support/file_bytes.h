#pragma once
// Whole files as bytes, the names in a folder, a scratch folder, and the ways a stored file can
// be out of reach, for the tests of what is stored on disk.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace hk::test {

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view data) {
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

/// A fresh folder under the temporary directory, removed with all in it at the end; `file` is
/// `fileName` in it.
class ScratchDir {
public:
    ScratchDir(std::string_view prefix, std::string_view fileName) {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              (std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        file = dir / fileName;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path dir, file;
};

/// A stored file that cannot be read now, though it may be sound: `make` turns the file written
/// at `file` into it, and the warning about it says `reason`.
struct UnreadableCase {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* reason;
};
inline void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

/// No read permission (root reads anyway: a test then reads as nobody), and a FIFO in its place
/// (which would wait for a writer forever).
inline const UnreadableCase kUnreadableCases[] = {
    {"NoReadPermission",
     [](const std::filesystem::path& file) {
         namespace fs = std::filesystem;
         fs::permissions(file, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
     },
     "Permission denied"},
    {"Fifo",
     [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         ::mkfifo(file.c_str(), 0644);
     },
     "not a regular file"},
};

}  // namespace hk::test
