#pragma once
// A GPU (or software) image loaded once and shared by every sprite cut from it. Its pixels may
// be made on first use (headless runs draw few frames, often none): its size is known at once.
// A big picture drawn only through pre-scaled copies may let its pixels go once they are copied,
// when it knows how to make them again.

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Texture;

namespace hk {

class Texture {
public:
    /// Makes the SDL texture and tells whether every pixel is opaque; null on failure.
    using Loader = std::function<SDL_Texture*(bool& opaque)>;

    /// Takes ownership of `texture` (may be null for a missing image).
    Texture(SDL_Texture* texture, int width, int height, std::string name, bool opaque = false);
    /// Pixels made by `loader` when first needed.
    Texture(Loader loader, int width, int height, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Null once the render service that made it is gone, or if loading failed.
    SDL_Texture* sdl() const {
        if (_loader || _dropped) Load();
        return _texture;
    }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& name() const { return _name; }
    /// Every pixel is fully opaque: drawn at full alpha it needs no blending.
    bool opaque() const {
        if ((_loader || _dropped) && !_opaqueKnown) Load();
        return _opaque;
    }
    /// The pixels are in memory (or failed to load).
    bool loaded() const { return !_loader && !_dropped; }
    /// The pixels are in memory or can be made: false only once making them failed. Makes nothing.
    bool available() const { return _texture || _loader || _dropped; }

    /// How to make the pixels again after DropPixels (the same ones `sdl()` made first).
    void SetReloader(Loader reload) { _reload = std::move(reload); }
    /// Frees the pixels if they can be made again; `sdl()` makes them when next asked. True if freed.
    bool DropPixels() const;
    /// Unique for the process's lifetime, unlike the address: caches keyed by it never mistake
    /// a new texture for a freed one.
    uint64_t id() const { return _id; }

    /// Frees the SDL texture now; the render service calls this before its renderer goes.
    void Release();

private:
    void Load() const;

    mutable SDL_Texture* _texture;
    int _width;
    int _height;
    std::string _name;
    mutable bool _opaque;
    mutable bool _opaqueKnown;
    mutable Loader _loader;
    Loader _reload;
    mutable bool _dropped = false;  // freed by DropPixels, made again by _reload
    uint64_t _id;
};

}  // namespace hk
