#pragma once
// A folder of its own for a fuzz target that goes through files: in memory (/dev/shm) when
// there is one, so millions of runs cost no disk, and emptied before each input; and what a file
// in it holds.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace hk::fuzz {

inline std::filesystem::path& ScratchPath() {
    static std::filesystem::path path;
    return path;
}

inline void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchPath(), ignored);
}

/// The scratch folder, emptied.
inline std::filesystem::path FreshScratch() {
    std::filesystem::path& dir = ScratchPath();
    std::error_code ec;
    if (dir.empty()) {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        dir = base / ("hk_fuzz_" + std::to_string(::getpid()));
        std::atexit(RemoveScratch);
    }
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

/// What `file` holds now (empty when it cannot be read).
inline std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace hk::fuzz
