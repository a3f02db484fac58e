#pragma once
// A GPU (or software) image loaded once and shared by every sprite cut from it.

#include <cstdint>
#include <string>

struct SDL_Texture;

namespace hk {

class Texture {
public:
    /// Takes ownership of `texture` (may be null for a missing image).
    Texture(SDL_Texture* texture, int width, int height, std::string name, bool opaque = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Null once the render service that made it is gone, or if loading failed.
    SDL_Texture* sdl() const { return _texture; }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& name() const { return _name; }
    /// Every pixel is fully opaque: drawn at full alpha it needs no blending.
    bool opaque() const { return _opaque; }
    /// Unique for the process's lifetime, unlike the address: caches keyed by it never mistake
    /// a new texture for a freed one.
    uint64_t id() const { return _id; }

    /// Frees the SDL texture now; the render service calls this before its renderer goes.
    void Release();

private:
    SDL_Texture* _texture;
    int _width;
    int _height;
    std::string _name;
    bool _opaque;
    uint64_t _id;
};

}  // namespace hk
