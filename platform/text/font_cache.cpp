/*
 * Opens one font face at the pixel sizes asked for and keeps the measured and rendered glyphs of
 * each. GetGlyph answers from the glyph map, or has FontAt open the size and MakeGlyph render the
 * character. Clear empties both maps together, so the size of a cached glyph is still open. A
 * reference from GetGlyph lasts until the next Clear, which a later request for a new size or
 * glyph can trigger.
 */
#include "platform/text/font_cache.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace hk {

namespace {
// Animated scales ask for a new size every frame; past these limits the cache starts over.
constexpr size_t kMaxOpenSizes = 96;
constexpr size_t kMaxGlyphs = 8192;
}  // namespace

FontCache::FontCache(SDL_Renderer* renderer, std::string fontPath) : _renderer(renderer), _path(std::move(fontPath)) {
    if (TTF_Init() != 0) {
        Log::Error("Text: cannot start SDL_ttf: {}", TTF_GetError());
        _failed = true;
    } else {
        _ttfStarted = true;
    }
}

FontCache::~FontCache() {
    // Fonts must be closed while SDL_ttf still runs, so this comes before TTF_Quit. The renderer
    // must still exist too, as the textures belong to it.
    Clear();
    if (_ttfStarted) TTF_Quit();
}

void FontCache::Clear() {
    for (auto& [key, g] : _glyphs) {
        if (g.texture) SDL_DestroyTexture(g.texture);
        SDL_FreeSurface(g.pixels);
    }
    _glyphs.clear();
    for (auto& [size, f] : _fonts) TTF_CloseFont(f);
    _fonts.clear();
}

bool FontCache::ok() { return FontAt(16) != nullptr; }

TTF_Font* FontCache::FontAt(int pixelSize) {
    // A failure is final: the file is not tried again, at this size or another.
    if (_failed) return nullptr;
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    if (auto it = _fonts.find(pixelSize); it != _fonts.end()) return it->second;
    if (_fonts.size() >= kMaxOpenSizes) Clear();
    std::string why;
    std::FILE* file = OpenRegularFile(_path, why);
    SDL_RWops* rw = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    // The stream takes over the file, and TTF_OpenFontRW closes the stream even when it fails, so
    // a file that got no stream is the one case left to close here.
    if (file && !rw) std::fclose(file);
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        Log::Error("Text: cannot open font {}: {}", _path, rw ? TTF_GetError() : why.c_str());
        _failed = true;
        return nullptr;
    }
    _fonts.emplace(pixelSize, f);
    return f;
}

int FontCache::Ascent(int pixelSize) {
    TTF_Font* f = FontAt(pixelSize);
    return f ? TTF_FontAscent(f) : 0;
}

int FontCache::LineSkip(int pixelSize) {
    TTF_Font* f = FontAt(pixelSize);
    return f ? TTF_FontLineSkip(f) : 0;
}

Glyph FontCache::MakeGlyph(TTF_Font* f, char32_t cp) {
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    if (_renderer && cp != U' ' && cp != U'\t') {
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255})) {
            g.texture = SDL_CreateTextureFromSurface(_renderer, s);
            g.width = s->w;
            g.height = s->h;
            if (g.texture) SDL_SetTextureBlendMode(g.texture, SDL_BLENDMODE_BLEND);
            // The glyph takes over the rendered surface if it is ARGB8888 already; otherwise it
            // keeps a converted copy and the rendered one is freed.
            if (s->format->format == SDL_PIXELFORMAT_ARGB8888) g.pixels = s;
            else {
                g.pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
            }
        }
    }
    return g;
}

const Glyph& FontCache::GetGlyph(int pixelSize, char32_t cp) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // Size 16 and 'A' (0x41) give 0x1000000041.
    const auto key = [pixelSize](char32_t c) { return (static_cast<uint64_t>(pixelSize) << 32) | c; };
    if (auto it = _glyphs.find(key(cp)); it != _glyphs.end()) return it->second;
    // Leaves room for ten, since one missing digit can add ten glyphs. It has to come before
    // FontAt: clearing afterwards would close the font just fetched.
    if (_glyphs.size() + 10 >= kMaxGlyphs) Clear();
    TTF_Font* f = FontAt(pixelSize);
    if (!f) return _empty;
    // A counter's digits keep changing: all ten are made with the first, so a running clock
    // makes no glyph (and allocates nothing) later.
    if (cp >= U'0' && cp <= U'9')
        for (char32_t d = U'0'; d <= U'9'; ++d)
            if (d != cp && !_glyphs.contains(key(d))) _glyphs.emplace(key(d), MakeGlyph(f, d));
    return _glyphs.emplace(key(cp), MakeGlyph(f, cp)).first->second;
}

}  // namespace hk
