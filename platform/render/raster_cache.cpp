/*
 * Keeps decoded pictures as one file each: a small header, then the rows of 32-bit pixels without
 * padding. EntryFor turns the source file's present state into an entry path, which Store writes
 * and which Load and Peek open and check before using anything in it. Errors are not reported: a
 * failed read looks like a missing entry, and a failed write leaves no new entry.
 */
#include "platform/render/raster_cache.h"

#include "platform/settings/user_dirs.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'H', 'K', 'R', '1'};
// Store converts to this format and Load creates its surface in it, so the pixels need no format
// field in the header. The size check counts on its 4 bytes per pixel.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr int kMaxSide = 16384;

// Written and read as raw memory, 12 bytes in the machine's own byte order. A change to the layout
// needs a new kMagic, so that entries in the old one are turned away.
struct Header {
    char magic[4];
    uint32_t width;
    uint32_t height;
};

// An entry opened as the regular file it must be: a FIFO or a device in its place would hold
// the start for good. Its size in `size`; -1 when it cannot be used.
int OpenEntry(const fs::path& entry, off_t& size) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer. The type
    // is then checked on the open descriptor, so it is the checked file that gets read.
    const int fd = ::open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// One read may return fewer bytes than asked or be interrupted by a signal, so this loops until
// all have come. End of file before that counts as failure.
bool ReadExactly(int fd, void* into, size_t bytes) {
    auto* p = static_cast<char*>(into);
    while (bytes > 0) {
        const ssize_t n = ::read(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// The entry's header when it is one of ours and its size matches it.
bool ReadHeader(int fd, off_t size, Header& h) {
    // The file must be exactly as long as its header says: a 2 x 3 picture takes 12 + 2 * 3 * 4 =
    // 36 bytes. A cut-off entry is thus refused before a surface is allocated for it.
    return ReadExactly(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, 4) == 0 && h.width != 0 && h.height != 0 &&
           h.width <= kMaxSide && h.height <= kMaxSide &&
           static_cast<uintmax_t>(size) == sizeof h + static_cast<uintmax_t>(h.width) * h.height * 4;
}

}  // namespace

fs::path RasterCache::DefaultDir() {
    const fs::path cache = UserDirs::CacheHome();
    return cache.empty() ? cache : cache / "hingeknight" / "rasters";
}

RasterCache::RasterCache(fs::path dir) : _dir(std::move(dir)) {}

// Returns an empty path when the source's size or time cannot be read, as for a missing file; the
// callers take that as nothing stored.
fs::path RasterCache::EntryFor(const fs::path& source) const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(source, ec);
    const auto size = fs::file_size(source, ec);
    if (ec) return {};
    const auto stamp = fs::last_write_time(source, ec);
    if (ec) return {};
    const std::string key = fmt::format("{}|{}|{}|{}.{}.{}", absolute.generic_string(), size,
                                        stamp.time_since_epoch().count(), SDL_IMAGE_MAJOR_VERSION,
                                        SDL_IMAGE_MINOR_VERSION, SDL_IMAGE_PATCHLEVEL);
    // An edited picture gets another name; its former entry stays in the folder, as nothing in
    // this class deletes it.
    return _dir / fmt::format("{:016x}.px", std::hash<std::string>{}(key));
}

// `width` and `height` are written only on success.
bool RasterCache::Peek(const fs::path& source, int& width, int& height) const {
    if (!enabled()) return false;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return false;
    off_t size = 0;
    const int fd = OpenEntry(entry, size);
    if (fd < 0) return false;
    Header h{};
    const bool ok = ReadHeader(fd, size, h);
    ::close(fd);
    if (!ok) return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return true;
}

// The caller owns the returned surface and frees it with SDL_FreeSurface.
SDL_Surface* RasterCache::Load(const fs::path& source) const {
    if (!enabled()) return nullptr;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return nullptr;
    off_t size = 0;
    const int fd = OpenEntry(entry, size);
    if (fd < 0) return nullptr;
    Header h{};
    SDL_Surface* s = nullptr;
    if (ReadHeader(fd, size, h))
        s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width), static_cast<int>(h.height), 32, kFormat);
    bool ok = s != nullptr;
    // Row by row, because the surface's pitch may be wider than the pixels of a row, while the
    // file has no padding.
    for (int y = 0; s && y < s->h && ok; ++y)
        ok = ReadExactly(fd, static_cast<char*>(s->pixels) + y * s->pitch, static_cast<size_t>(h.width) * 4);
    ::close(fd);
    // A read that fails midway gives null, not a partly filled picture.
    if (!ok && s) {
        SDL_FreeSurface(s);
        s = nullptr;
    }
    return s;
}

void RasterCache::Store(const fs::path& source, const SDL_Surface& pixels) const {
    if (!enabled()) return;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return;
    // The conversion makes a separate surface, so `pixels` may be in another format and is left
    // unchanged; the pointer frees the copy on every way out.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&pixels), kFormat, 0), SDL_FreeSurface);
    if (!s) return;
    std::error_code ec;
    fs::create_directories(_dir, ec);
    // The process id keeps two running games from writing the same temporary file. It lies in the
    // entry's own folder, so the rename stays within one file system and replaces the entry in one
    // step.
    const fs::path temp = entry.string() + fmt::format(".{}.tmp", ::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        Header h{};
        std::memcpy(h.magic, kMagic, 4);
        h.width = static_cast<uint32_t>(s->w);
        h.height = static_cast<uint32_t>(s->h);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (int y = 0; y < s->h; ++y)
            out.write(static_cast<const char*>(s->pixels) + y * s->pitch, static_cast<std::streamsize>(s->w) * 4);
        // A stream stays failed after an error, so this one check covers the header and every row
        // as well as the flush.
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    // The block above has closed the stream by now.
    fs::rename(temp, entry, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace hk
