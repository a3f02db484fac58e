#pragma once
// Rasterised vector pictures kept on disk between runs, so a start reads pixels instead of
// drawing every SVG again. An entry is keyed by the picture's path, size and modification
// time (and the rasteriser's version): editing a picture makes a new entry. A missing,
// short or foreign entry is ignored; writes go through a temporary file and a rename, so
// runs side by side never read a half-written one.

#include <SDL.h>

#include <filesystem>
#include <string>

namespace hk {

class RasterCache {
public:
    /// $XDG_CACHE_HOME/hingeknight/rasters (an absolute one), else ~/.cache/hingeknight/rasters;
    /// empty if neither is known.
    static std::filesystem::path DefaultDir();

    /// An empty folder switches the cache off.
    explicit RasterCache(std::filesystem::path dir);

    bool enabled() const { return !_dir.empty(); }
    /// The picture at `source` as rasterised before, or null.
    SDL_Surface* Load(const std::filesystem::path& source) const;
    /// The size of the stored picture, reading only the entry's header; false if there is none.
    bool Peek(const std::filesystem::path& source, int& width, int& height) const;
    /// Keeps `pixels`, the rasterised picture at `source`; failures only cost the next start time.
    void Store(const std::filesystem::path& source, const SDL_Surface& pixels) const;

private:
    std::filesystem::path EntryFor(const std::filesystem::path& source) const;

    std::filesystem::path _dir;
};

}  // namespace hk
