#include "platform/render/raster_cache.h"

#include "platform/settings/user_dirs.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'H', 'K', 'R', '1'};
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr int kMaxSide = 16384;

struct Header {
    char magic[4];
    uint32_t width;
    uint32_t height;
};

}  // namespace

fs::path RasterCache::DefaultDir() {
    const fs::path cache = UserDirs::CacheHome();
    return cache.empty() ? cache : cache / "hingeknight" / "rasters";
}

RasterCache::RasterCache(fs::path dir) : _dir(std::move(dir)) {}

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
    return _dir / fmt::format("{:016x}.px", std::hash<std::string>{}(key));
}

bool RasterCache::Peek(const fs::path& source, int& width, int& height) const {
    if (!enabled()) return false;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return false;
    std::ifstream in(entry, std::ios::binary);
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, 4) != 0 || h.width == 0 ||
        h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return false;
    std::error_code ec;
    if (fs::file_size(entry, ec) != sizeof h + static_cast<std::uintmax_t>(h.width) * h.height * 4 || ec) return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return true;
}

SDL_Surface* RasterCache::Load(const fs::path& source) const {
    if (!enabled()) return nullptr;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return nullptr;
    std::ifstream in(entry, std::ios::binary);
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, 4) != 0 || h.width == 0 ||
        h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width), static_cast<int>(h.height), 32, kFormat);
    if (!s) return nullptr;
    const auto row = static_cast<std::streamsize>(h.width) * 4;
    bool ok = true;
    for (int y = 0; y < s->h && ok; ++y) ok = static_cast<bool>(in.read(static_cast<char*>(s->pixels) + y * s->pitch, row));
    if (!ok || in.peek() != std::char_traits<char>::eof()) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

void RasterCache::Store(const fs::path& source, const SDL_Surface& pixels) const {
    if (!enabled()) return;
    const fs::path entry = EntryFor(source);
    if (entry.empty()) return;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&pixels), kFormat, 0), SDL_FreeSurface);
    if (!s) return;
    std::error_code ec;
    fs::create_directories(_dir, ec);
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
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, entry, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace hk
