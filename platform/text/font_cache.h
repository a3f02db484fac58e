#pragma once
// One font face at many pixel sizes, with each glyph measured and rendered once per size.
// Glyph textures are white; text colour is applied when they are drawn. Without a renderer
// the cache only measures. Missing glyphs (DejaVu has no CJK) draw the font's box glyph.

#include <cstdint>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace hk {

struct Glyph {
    SDL_Texture* texture = nullptr;  // may be null (measuring only, or nothing to draw)
    SDL_Surface* pixels = nullptr;   // the same picture (white, ARGB8888), for tinted copies
    int width = 0;                   // texture size in pixels; its top is the font's ascent line
    int height = 0;
    int advance = 0;                 // pen movement in pixels
};

class FontCache {
public:
    /// The default face of the game's labels.
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Pixel sizes are clamped to this range.
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 512;

    /// `renderer` may be null; the face is opened on first use.
    explicit FontCache(SDL_Renderer* renderer, std::string fontPath = kDefaultFont);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// False if the face could not be opened; every glyph then reads as empty.
    bool ok();
    const Glyph& GetGlyph(int pixelSize, char32_t codepoint);
    int Ascent(int pixelSize);
    int LineSkip(int pixelSize);
    /// Frees every cached glyph texture and opened size.
    void Clear();
    size_t glyphCount() const { return _glyphs.size(); }

private:
    TTF_Font* FontAt(int pixelSize);
    Glyph MakeGlyph(TTF_Font* font, char32_t codepoint);

    SDL_Renderer* _renderer;
    std::string _path;
    bool _failed = false;
    bool _ttfStarted = false;
    std::unordered_map<int, TTF_Font*> _fonts;
    std::unordered_map<uint64_t, Glyph> _glyphs;  // key: pixel size << 32 | code point
    Glyph _empty;
};

}  // namespace hk
