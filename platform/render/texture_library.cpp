#include "platform/render/texture_library.h"

#include "platform/log/log.h"
#include "platform/render/image_limits.h"
#include "platform/render/surface_pixels.h"
#include "platform/render/surface_ptr.h"

#include <SDL_image.h>

namespace hk {

namespace {
// The software renderer blits without conversion only between equal formats: pictures are
// kept in this one, the headless target's (opaque ones in the window's, see opaqueFormat).
constexpr Uint32 kSoftwareFormat = SDL_PIXELFORMAT_ARGB8888;
}  // namespace

TextureLibrary::TextureLibrary(SDL_Renderer* renderer, bool headless, std::filesystem::path rasterCacheDir,
                               Uint32 opaqueFormat)
    : _renderer(renderer), _headless(headless), _opaqueFormat(opaqueFormat), _rasters(std::move(rasterCacheDir)) {}

TextureLibrary::~TextureLibrary() {
    for (auto& [path, t] : _textures)
        if (t) t->Release();
    for (auto& w : _madeTextures)
        if (auto t = w.lock()) t->Release();
}

std::shared_ptr<Texture> TextureLibrary::Load(const std::string& path) {
    if (auto it = _textures.find(path); it != _textures.end()) return it->second;
    std::shared_ptr<Texture> texture;
    std::string tooLarge;
    if (!ImageWithinLimits(path, tooLarge)) {
        Log::Warning("Render: cannot load image {}", tooLarge);
        _textures.emplace(path, texture);
        return texture;
    }
    const bool vector = std::filesystem::path(path).extension() == ".svg";
    int width = 0, height = 0;
    const auto deferred = [&] { return vector && _headless && _rasters.Peek(path, width, height); };
    SDL_Surface* s = nullptr;
    if (vector && _headless && !deferred()) {
        // The first run rasterises into the cache, then keeps no pixels either: a headless run
        // holds only what it draws.
        std::string why;
        s = LoadImageFile(path, why);
        if (s) _rasters.Store(path, *s);
        if (s && deferred()) {
            SDL_FreeSurface(s);
            s = nullptr;
        }
    }
    // A cached vector picture's pixels can be read again at the cost of a file read.
    const auto fromCache = [this, path](bool& opaque) {
        SurfacePtr s(_rasters.Load(path));
        std::string why;
        if (!s) s.reset(LoadImageFile(path, why));
        if (!s) Log::Warning("Render: cannot load image {}: {}", path, why);
        return s ? MakeSdlTexture(*s, opaque) : nullptr;
    };
    if (!s && deferred()) {
        // Headless runs draw only the frames asked for: the pixels wait until one needs them.
        texture = std::make_shared<Texture>(fromCache, width, height, path);
        texture->SetReloader(fromCache);
        _textures.emplace(path, texture);
        return texture;
    }
    if (!s && vector) s = _rasters.Load(path);
    std::string why;
    if (!s) {
        s = LoadImageFile(path, why);
        if (s && vector) _rasters.Store(path, *s);
    }
    if (s) {
        texture = Create(s, path);
        SDL_FreeSurface(s);
        if (texture && vector && _rasters.Peek(path, width, height)) texture->SetReloader(fromCache);
    } else {
        Log::Warning("Render: cannot load image {}: {}", path, why);
    }
    _textures.emplace(path, texture);
    return texture;
}

SDL_Texture* TextureLibrary::MakeSdlTexture(const SDL_Surface& surface, bool& opaque) {
    SDL_Texture* t = nullptr;
    opaque = false;
    if (_fast) {
        // In the target's format, so that blits copy instead of converting; streaming, so the
        // pre-scaled copies can read the pixels without a second copy of them.
        SurfacePtr converted;
        const SDL_Surface* pixels = &surface;
        if (surface.format->format != kSoftwareFormat) {
            converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), kSoftwareFormat, 0));
            pixels = converted.get();
        }
        if (pixels) {
            opaque = AllOpaque(*pixels);
            if (opaque && _opaqueFormat != kSoftwareFormat) {
                converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(pixels), _opaqueFormat, 0));
                pixels = converted.get();
            }
        }
        if (pixels) {
            t = SDL_CreateTexture(_renderer, pixels->format->format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
            if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        }
        if (t) SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    } else if (_renderer) {
        t = SDL_CreateTextureFromSurface(_renderer, const_cast<SDL_Surface*>(&surface));
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    return t;
}

std::shared_ptr<Texture> TextureLibrary::Create(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    bool opaque = false;
    SDL_Texture* t = MakeSdlTexture(*surface, opaque);
    auto texture = std::make_shared<Texture>(t, surface->w, surface->h, std::move(name), opaque);
    std::erase_if(_madeTextures, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
    _madeTextures.push_back(texture);
    return texture;
}

Sprite TextureLibrary::LoadSprite(const std::string& path, std::optional<Rect> rect, Vec2 pivot, float pixelsPerUnit) {
    Sprite s;
    s.texture = Load(path);
    if (rect) s.rect = *rect;
    else if (s.texture) s.rect = {0, 0, static_cast<float>(s.texture->width()), static_cast<float>(s.texture->height())};
    s.pivot = pivot;
    s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

}  // namespace hk
