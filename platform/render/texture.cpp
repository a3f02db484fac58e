#include "platform/render/texture.h"

#include <SDL.h>

namespace hk {

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name)
    : _texture(texture), _width(width), _height(height), _name(std::move(name)) {}

Texture::~Texture() { Release(); }

void Texture::Release() {
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
}

}  // namespace hk
