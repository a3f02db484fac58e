/*
 * Owns an SDL texture whose pixels may be made late, dropped and made again. Load uses the
 * reloader after a drop and the one-time loader otherwise. Release forgets both, so nothing is
 * made afterwards and the destructor's second call finds nothing to free.
 */
#include "platform/render/texture.h"

#include <SDL.h>

#include <atomic>

namespace hk {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name, bool opaque)
    : _texture(texture), _width(width), _height(height), _name(std::move(name)), _opaque(opaque),
      _opaqueKnown(true), _id(g_nextTextureId++) {}

Texture::Texture(Loader loader, int width, int height, std::string name)
    : _texture(nullptr), _width(width), _height(height), _name(std::move(name)), _opaque(false),
      _opaqueKnown(false), _loader(std::move(loader)), _id(g_nextTextureId++) {}

Texture::~Texture() { Release(); }

void Texture::Load() const {
    if (_dropped) {
        // Cleared before the call, so a failed reload leaves a null texture and is not tried
        // again.
        _dropped = false;
        _texture = _reload(_opaque);
        return;
    }
    const Loader loader = std::move(_loader);
    _loader = nullptr;
    _texture = loader(_opaque);
    _opaqueKnown = true;
}

bool Texture::DropPixels() const {
    // A texture that failed to load has nothing to free and stays null.
    if (!_reload || !_texture || _loader) return false;
    SDL_DestroyTexture(_texture);
    _texture = nullptr;
    _dropped = true;
    return true;
}

void Texture::Release() {
    _loader = nullptr;  // they may point at the render service that is going
    _reload = nullptr;
    _dropped = false;
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
}

}  // namespace hk
