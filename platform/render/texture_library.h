#pragma once
// The textures of one renderer: pictures loaded once per path (PNG, or SVG drawn to pixels, kept
// in the raster cache between runs) and pictures made in code. A headless run makes a picture's
// pixels only when a drawn frame first needs them.
//
// With the software renderer's fast path, textures are kept in the target's own format (streaming,
// so the pre-scaled copies can read their pixels); opaque ones are marked so and drawn without
// blending.

#include "platform/core/math.h"
#include "platform/render/raster_cache.h"
#include "platform/render/rect.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

class TextureLibrary {
public:
    /// `renderer` may be null (no pixels are then made). `headless` defers the pixels of cached
    /// vector pictures; `opaqueFormat` is the format opaque pictures are kept in on the fast path.
    TextureLibrary(SDL_Renderer* renderer, bool headless, std::filesystem::path rasterCacheDir, Uint32 opaqueFormat);
    /// Frees every texture's pixels: sprites may outlive the library, their pixels not the renderer.
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    /// Textures made from now on are kept for the software fast path (see above), or not.
    void SetFastPath(bool on) { _fast = on; }

    /// Loads a PNG or SVG once per path; later calls share it. Null (with a warning) if missing.
    std::shared_ptr<Texture> Load(const std::string& path);
    /// A texture from pixels made in code; the surface stays the caller's.
    std::shared_ptr<Texture> Create(SDL_Surface* surface, std::string name);
    /// A sprite cut from `path`: the whole image unless `rect` is given (pixels, top-left origin).
    Sprite LoadSprite(const std::string& path, std::optional<Rect> rect = std::nullopt, Vec2 pivot = {0.5f, 0.5f},
                      float pixelsPerUnit = 100);

private:
    SDL_Texture* MakeSdlTexture(const SDL_Surface& surface, bool& opaque);

    SDL_Renderer* _renderer;
    bool _headless;
    Uint32 _opaqueFormat;
    bool _fast = false;
    RasterCache _rasters;
    std::unordered_map<std::string, std::shared_ptr<Texture>> _textures;  // by path
    std::vector<std::weak_ptr<Texture>> _madeTextures;                      // made in code
};

}  // namespace hk
