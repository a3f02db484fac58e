#include "platform/render/software_blitter.h"

#include "platform/text/font_cache.h"
#include "platform/render/damage_grid.h"
#include "platform/render/sdl_draw.h"
#include "platform/render/surface_pixels.h"
#include "platform/render/surface_ptr.h"
#include "platform/render/texture.h"
#include "platform/window/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hk {

namespace {
// Pre-scaled copies unused for this many drawn frames are dropped (checked every kEvictEvery).
constexpr int64_t kScaledKeepFrames = 120;
constexpr int64_t kEvictEvery = 64;
// Wide opaque copies are cut into strips this wide, each hidden as far as the opaque ones over
// it reach.
constexpr int kBlitStrip = 160;
// Partly transparent copies wider than two of these are kept in tiles this wide.
constexpr int kTileWidth = 256;
// Tinted glyphs made in one frame at most; past that (a colour tween) glyphs go through SDL.
constexpr int kTintedPerFrame = 256;
constexpr size_t kTintedKept = 1024;
// Pictures this big let their own pixels go once copied (they can be read again from the cache).
constexpr int64_t kDropSourceBytes = 4 << 20;
}  // namespace

size_t SoftwareBlitter::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ULL;
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip, static_cast<int>(k.rgb)})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ULL;
    return static_cast<size_t>(h ^ (h >> 29));
}

size_t SoftwareBlitter::TintKeyHash::operator()(const TintKey& k) const {
    uint64_t h = k.glyph * 0x9E3779B97F4A7C15ULL;
    h = (h ^ static_cast<uint32_t>(k.rim)) * 0x100000001B3ULL;
    h = (h ^ k.rgb) * 0x100000001B3ULL;
    return static_cast<size_t>(h ^ (h >> 29));
}

SoftwareBlitter::SoftwareBlitter(const Display& display, FontCache& fonts)
    : _display(display), _renderer(display.sdlRenderer()), _fonts(fonts) {
    _blits.reserve(4096);
}

SoftwareBlitter::~SoftwareBlitter() { EvictAll(); }

// ---------------------------------------------------------------------------------------------
// Frames and the copies kept between them

void SoftwareBlitter::SetOutputSize(Vec2 size) {
    if (size == _scaledFor) return;
    EvictAll();  // the copies were made for the old size
    _scaledFor = size;
}

void SoftwareBlitter::BeginFrame(const Rect& viewport, Color background, int64_t framesDrawn) {
    _viewport = viewport;
    _frame = framesDrawn;
    _background = background;
    _backgroundPending = true;
}

void SoftwareBlitter::EndFrame(int64_t framesDrawn) {
    if (framesDrawn % kEvictEvery == 0) Evict(false, framesDrawn);
}

void SoftwareBlitter::EvictAll() { Evict(true, 0); }

void SoftwareBlitter::FreeTiles(const std::vector<Scaled::Tile>& tiles) {
    for (const Scaled::Tile& t : tiles) {
        SDL_FreeSurface(t.top);
        SDL_FreeSurface(t.bottom);
    }
}

void SoftwareBlitter::Evict(bool all, int64_t framesDrawn) {
    const int64_t before = framesDrawn - kScaledKeepFrames;
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (all || it->second.lastUsed < before) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            SDL_FreeSurface(it->second.surface);
            FreeTiles(it->second.tiles);
            it = _scaled.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(_scaledMisses, [&](const auto& m) { return all || m.second.frame < before; });
    // Glyphs are small, and a clock's digits may rest for minutes: they go only when many.
    const bool manyTinted = _tinted.size() > kTintedKept;
    std::erase_if(_tinted, [&](const auto& t) {
        if (!all && (!manyTinted || t.second.lastUsed >= before)) return false;
        SDL_FreeSurface(t.second.surface);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Drawing: sprites, glyphs and fills

bool SoftwareBlitter::DrawTexture(const Texture& texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color,
                                  bool axisAligned) {
    const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w), static_cast<int>(src.h)};
    if (s.w <= 0 || s.h <= 0) return true;
    const Uint8 alpha = ColorByte(color.a);
    if (axisAligned) {
        const SDL_FRect edges = PixelEdges(bl, br, tl);
        const SDL_Rect dst{static_cast<int>(edges.x), static_cast<int>(edges.y), static_cast<int>(edges.w),
                           static_cast<int>(edges.h)};
        if (dst.w <= 0 || dst.h <= 0) return true;
        // Tinted (a stage's ground): a copy made in the tint, so that it is copied straight rather
        // than through SDL's modulating blit, pixel by pixel every frame.
        const uint32_t rgb = Uint32(ColorByte(color.r)) << 16 | Uint32(ColorByte(color.g)) << 8 | ColorByte(color.b);
        Scaled* copy = ScaledCopy(texture, s, dst.w, dst.h, QuadFlip(bl, br, tl), rgb);
        if (!copy) return false;
        const bool opaque = copy->opaque && alpha == 255;
        if (opaque && CoversView(dst)) _backgroundPending = false;
        FlushBackground();
        QueueCopy(*copy, dst, Color{1, 1, 1, color.a});
        return true;
    }
    // Turned: the triangles sample a copy at the size it has on screen.
    const int w = static_cast<int>(std::lround(glm::length(br - bl)));
    const int h = static_cast<int>(std::lround(glm::length(tl - bl)));
    if (w <= 0 || h <= 0) return true;
    SDL_Texture* from = nullptr;
    bool opaque = false;
    float u0 = static_cast<float>(s.x) / static_cast<float>(texture.width());
    float u1 = static_cast<float>(s.x + s.w) / static_cast<float>(texture.width());
    float v0 = static_cast<float>(s.y) / static_cast<float>(texture.height());
    float v1 = static_cast<float>(s.y + s.h) / static_cast<float>(texture.height());
    if (w != s.w || h != s.h) {
        Scaled* copy = ScaledCopy(texture, s, w, h, SDL_FLIP_NONE);
        if (!copy) return false;
        from = ScaledTexture(*copy);
        if (!from) return false;
        opaque = copy->opaque;
        u0 = v0 = 0;
        u1 = v1 = 1;
    } else {
        from = texture.sdl();
        opaque = texture.opaque();
        if (!from) return true;
    }
    Flush();
    SDL_SetTextureBlendMode(from, opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    DrawParallelogram(_renderer, from, bl, br, tl, color, {u0, v0, u1 - u0, v1 - v0});
    return true;
}

// `glyph` in the key's colour (and rim), kept under `key`; null when SDL could not make it.
SDL_Surface* SoftwareBlitter::MakeTinted(const TintKey& key, const SDL_Surface& glyph, Color color) {
    SDL_Surface* s = TintGlyph(glyph, key.rim, key.rgb);
    if (!s) return nullptr;
    SDL_SetSurfaceAlphaMod(s, ColorByte(color.a));
    _tinted.emplace(key, Tinted{s, _frame, Coverage(*s)});
    return s;
}

bool SoftwareBlitter::DrawTinted(char32_t codepoint, int pixelSize, int rim, Vec2 topLeft, Color color) {
    if (ColorByte(color.a) == 0) return true;
    pixelSize = std::clamp(pixelSize, FontCache::kMinPixelSize, FontCache::kMaxPixelSize);
    const Uint32 rgb = Uint32(ColorByte(color.r)) << 16 | Uint32(ColorByte(color.g)) << 8 | ColorByte(color.b);
    const TintKey key{static_cast<uint64_t>(pixelSize) << 32 | codepoint, rim, rgb};
    if (_tintedFrame != _frame) {
        _tintedFrame = _frame;
        _tintedMade = 0;
    }
    auto it = _tinted.find(key);
    if (it == _tinted.end()) {
        const Glyph& g = _fonts.GetGlyph(pixelSize, codepoint);
        if (!g.texture) return true;  // nothing to draw (a space)
        if (!g.pixels || _tintedMade >= kTintedPerFrame) return false;
        if (!MakeTinted(key, *g.pixels, color)) return false;
        ++_tintedMade;
        // As the font cache does: a counter's other digits now, not one by one as it runs.
        if (codepoint >= U'0' && codepoint <= U'9') {
            for (char32_t d = U'0'; d <= U'9'; ++d) {
                const TintKey other{static_cast<uint64_t>(pixelSize) << 32 | d, rim, rgb};
                const Glyph& digit = _fonts.GetGlyph(pixelSize, d);
                if (_tinted.contains(other) || !digit.pixels) continue;
                // SDL codes the runs and links the copy to the target on its first blit: an empty
                // one does that now, not when the digit first shows.
                if (SDL_Surface* t = MakeTinted(other, *digit.pixels, color); t && Target()) {
                    SDL_Rect none{0, 0, 0, 0}, at{0, 0, 0, 0};
                    SDL_LowerBlit(t, &none, Target(), &at);
                }
            }
        }
        it = _tinted.find(key);
    }
    it->second.lastUsed = _frame;
    SDL_Surface* s = it->second.surface;
    const SDL_Rect dst{static_cast<int>(std::round(topLeft.x)) - rim, static_cast<int>(std::round(topLeft.y)) - rim, s->w,
                       s->h};
    if (dst.x >= _viewport.xMax() || dst.y >= _viewport.yMax() || dst.x + dst.w <= _viewport.x ||
        dst.y + dst.h <= _viewport.y)
        return true;
    FlushBackground();
    if (_blits.size() == _blits.capacity()) FlushBlits();
    _blits.push_back({s, 0, dst, Color{1, 1, 1, color.a}, false, nullptr, dst.y + dst.h, &it->second.coverage, rgb});
    return true;
}

bool SoftwareBlitter::Fill(const Rect& r, Color color) {
    if (ColorByte(color.a) == 255 && CoversView(SoftwareRect(r.x, r.y, r.w, r.h))) _backgroundPending = false;
    return QueueFill(r, color);
}

// A fill joins the run of copies (so it neither ends the run nor goes through SDL's blending).
bool SoftwareBlitter::QueueFill(const Rect& r, Color color) {
    SDL_Surface* target = Target();
    if (!target || SDL_MUSTLOCK(target) || target->format->BytesPerPixel != 4) return false;
    const Uint8 alpha = ColorByte(color.a);
    if (alpha == 0) return true;
    SDL_Rect dst = SoftwareRect(r.x, r.y, r.w, r.h);
    dst.w = std::max(dst.w, 1);  // as SDL fills
    dst.h = std::max(dst.h, 1);
    FlushBackground();
    if (_blits.size() == _blits.capacity()) FlushBlits();
    _blits.push_back({nullptr, 0, dst, color, alpha == 255, nullptr, dst.y + dst.h});
    return true;
}

SDL_Surface* SoftwareBlitter::Target() const { return _display.softwareTarget(); }

bool SoftwareBlitter::CoversView(const SDL_Rect& r) const {
    return r.x <= _viewport.x && r.y <= _viewport.y && r.x + r.w >= _viewport.xMax() && r.y + r.h >= _viewport.yMax();
}

// The background is a fill that joins the run of copies, before anything over it.
void SoftwareBlitter::FlushBackground() {
    if (!_backgroundPending) return;
    _backgroundPending = false;
    const Rect& r = _viewport;
    if (_background.a <= 0 || r.w <= 0 || r.h <= 0) return;
    if (QueueFill(r, _background)) return;
    FlushBlits();
    SetDrawColor(_renderer, _background);
    const SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(_renderer, &f);
}

void SoftwareBlitter::Flush() {
    FlushBackground();
    FlushBlits();
}

// ---------------------------------------------------------------------------------------------
// Pre-scaled copies

SoftwareBlitter::Scaled* SoftwareBlitter::ScaledCopy(const Texture& texture, const SDL_Rect& s, int width, int height,
                                                     int flip, uint32_t rgb) {
    const ScaledKey key{texture.id(), s.x, s.y, s.w, s.h, width, height, flip, rgb};
    if (auto it = _scaled.find(key); it != _scaled.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    // A size or a tint that changes from one frame to the next (a tween) would make a copy per
    // frame: such a sprite goes through SDL until it settles.
    const ScaledKey source{texture.id(), s.x, s.y, s.w, s.h, 0, 0, 0, 0};
    auto [miss, first] = _scaledMisses.try_emplace(source, ScaledMiss{-1, width, height, rgb});
    const bool changing = !first && miss->second.frame == _frame - 1 &&
                          (miss->second.width != width || miss->second.height != height || miss->second.rgb != rgb);
    miss->second = {_frame, width, height, rgb};
    if (changing) return nullptr;
    // A huge zoom is cheaper to clip than to copy whole.
    const Vec2 out = _scaledFor;
    if (static_cast<double>(width) * height > 4.0 * std::max(out.x * out.y, 1.0f)) return nullptr;

    Uint32 format = 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_QueryTexture(texture.sdl(), &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_LockTexture(texture.sdl(), nullptr, &pixels, &pitch) != 0)
        return nullptr;
    SurfacePtr whole(SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.width(), texture.height(), 32, pitch, format));
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    bool made = whole && scaled;
    if (made && width == s.w && height == s.h) {
        SDL_SetSurfaceBlendMode(whole.get(), SDL_BLENDMODE_NONE);
        SDL_Rect from = s;
        made = SDL_BlitSurface(whole.get(), &from, scaled.get(), nullptr) == 0;
    } else if (made) {
        made = SDL_SoftStretchLinear(whole.get(), &s, scaled.get(), nullptr) == 0;
    }
    SDL_UnlockTexture(texture.sdl());
    if (!made) return nullptr;
    // A backdrop is drawn from its copies only: its own pixels are read again if another is due.
    if (static_cast<int64_t>(texture.width()) * texture.height() * 4 >= kDropSourceBytes) texture.DropPixels();
    FlipPixels(*scaled, flip);
    if (rgb != kUntinted) ModulatePixels(*scaled, rgb);
    const bool opaque = AllOpaque(*scaled);
    std::vector<int> solidFrom;
    std::vector<Scaled::Tile> tiles;
    if (!opaque) {
        solidFrom = SolidFrom(*scaled);
        if (width > 2 * kTileWidth) {
            SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
            for (int x = 0; x < width; x += kTileWidth) {
                const int w = std::min(kTileWidth, width - x);
                Scaled::Tile tile;
                tile.split = *std::max_element(solidFrom.begin() + x, solidFrom.begin() + x + w);
                const auto cut = [&](int y0, int y1) -> SDL_Surface* {
                    if (y0 >= y1) return nullptr;
                    SDL_Rect part{x, y0, w, y1 - y0};
                    SDL_Surface* piece = SDL_CreateRGBSurfaceWithFormat(0, w, y1 - y0, 32, format);
                    if (piece && SDL_BlitSurface(scaled.get(), &part, piece, nullptr) == 0) return piece;
                    SDL_FreeSurface(piece);
                    made = false;
                    return nullptr;
                };
                tile.top = cut(0, tile.split);
                tile.bottom = cut(tile.split, height);
                if (tile.top) SDL_SetSurfaceRLE(tile.top, 1);
                tiles.push_back(tile);
                if (!made) {
                    FreeTiles(tiles);
                    return nullptr;
                }
            }
            scaled.reset();
        } else {
            // Skips the clear runs and copies the solid ones, blending only the pixels in between.
            SDL_SetSurfaceRLE(scaled.get(), 1);
        }
    }
    const auto [it, added] = _scaled.emplace(
        key, Scaled{scaled.release(), std::move(tiles), nullptr, opaque, std::move(solidFrom), _frame});
    return &it->second;
}

SDL_Texture* SoftwareBlitter::ScaledTexture(Scaled& copy) {
    if (copy.texture) return copy.texture;
    // Pieces and where they go; a whole copy is one piece.
    std::vector<std::pair<SDL_Surface*, SDL_Point>> parts;
    if (copy.surface) parts.push_back({copy.surface, {0, 0}});
    int width = copy.surface ? copy.surface->w : 0, height = copy.surface ? copy.surface->h : 0;
    for (const Scaled::Tile& t : copy.tiles) {
        if (t.top) parts.push_back({t.top, {width, 0}});
        if (t.bottom) parts.push_back({t.bottom, {width, t.split}});
        width += (t.top ? t.top : t.bottom)->w;
        height = t.split + (t.bottom ? t.bottom->h : 0);
    }
    if (parts.empty()) return nullptr;
    copy.texture = SDL_CreateTexture(_renderer, parts[0].first->format->format, SDL_TEXTUREACCESS_STATIC, width, height);
    for (auto [p, at] : parts) {
        if (copy.texture && SDL_LockSurface(p) == 0) {
            const SDL_Rect to{at.x, at.y, p->w, p->h};
            SDL_UpdateTexture(copy.texture, &to, p->pixels, p->pitch);
            SDL_UnlockSurface(p);
        }
    }
    return copy.texture;
}

// ---------------------------------------------------------------------------------------------
// The run of copies

// Copies wait in a run so that what later opaque copies cover (the backdrop under the ground)
// is never drawn; anything else drawn, and the end of the frame, plays the run first.
void SoftwareBlitter::QueueCopy(const Scaled& copy, const SDL_Rect& dst, Color color) {
    const bool full = ColorByte(color.a) == 255;
    const bool opaque = copy.opaque && full;
    const int* solidFrom = full && !copy.solidFrom.empty() ? copy.solidFrom.data() : nullptr;
    // A run-length coded copy is walked whole for every part blitted: it goes in one piece, or
    // tile by tile.
    const int strip = copy.opaque ? kBlitStrip : (copy.tiles.empty() ? dst.w : kTileWidth);
    for (int x = 0; x < dst.w; x += strip) {
        if (_blits.size() + 1 >= _blits.capacity()) FlushBlits();
        const SDL_Rect part{dst.x + x, dst.y, std::min(strip, dst.w - x), dst.h};
        const int* solid = solidFrom ? solidFrom + x : nullptr;
        if (copy.tiles.empty()) {
            _blits.push_back({copy.surface, x, part, color, opaque, solid, part.y + part.h});
            continue;
        }
        const Scaled::Tile& tile = copy.tiles[static_cast<size_t>(x / kTileWidth)];
        if (tile.top) {
            const SDL_Rect top{part.x, part.y, part.w, tile.split};
            _blits.push_back({tile.top, 0, top, color, false, solid, top.y + top.h});
        }
        if (tile.bottom) {
            const SDL_Rect bottom{part.x, part.y + tile.split, part.w, part.h - tile.split};
            _blits.push_back({tile.bottom, 0, bottom, color, full, nullptr, bottom.y + bottom.h});
        }
    }
}

// Straight into the target surface, bypassing SDL's texture blit: only a plain surface blit
// takes the run-length coded fast path. SDL's queue is flushed first, so the order holds.
void SoftwareBlitter::FlushBlits() {
    if (_blits.empty()) return;
    SDL_Surface* target = Target();
    if (!target) {
        _blits.clear();
        return;
    }
    const SDL_Rect clip{static_cast<int>(_viewport.x), static_cast<int>(_viewport.y), static_cast<int>(_viewport.w),
                        static_cast<int>(_viewport.h)};
    const int bottom = clip.y + clip.h;
    // Back to front: how far down each copy is still seen, then what it covers for those before it.
    _coveredFrom.assign(static_cast<size_t>(std::max(clip.w, 0)), bottom);
    for (auto it = _blits.rbegin(); it != _blits.rend(); ++it) {
        const int x0 = std::max(it->dst.x, clip.x), x1 = std::min(it->dst.x + it->dst.w, clip.x + clip.w);
        if (x0 >= x1) {
            it->visibleBottom = it->dst.y;  // beside the view
            continue;
        }
        const int end = it->dst.y + it->dst.h;
        int seen = clip.y;
        for (int x = x0; x < x1; ++x) seen = std::max(seen, _coveredFrom[static_cast<size_t>(x - clip.x)]);
        it->visibleBottom = std::min(end, seen);
        if (!it->opaque && !it->solidFrom) continue;
        for (int x = x0; x < x1; ++x) {
            int& covered = _coveredFrom[static_cast<size_t>(x - clip.x)];
            const int top = it->dst.y + (it->solidFrom ? it->solidFrom[x - it->dst.x] : 0);
            if (end >= covered) covered = std::min(covered, top);
        }
    }
    SDL_RenderFlush(_renderer);
    SDL_Rect before;
    SDL_GetClipRect(target, &before);
    SDL_SetClipRect(target, &clip);
    const bool direct = !SDL_MUSTLOCK(target) && target->format->BytesPerPixel == 4;
    for (const Blit& b : _blits) {
        if (b.visibleBottom <= b.dst.y) continue;
        const int y1 = std::min(b.visibleBottom, clip.y + clip.h);
        const int x0 = std::max(b.dst.x, clip.x), x1 = std::min(b.dst.x + b.dst.w, clip.x + clip.w);
        const SDL_Rect seen{x0, std::max(b.dst.y, clip.y), x1 - x0, y1 - std::max(b.dst.y, clip.y)};
        if (seen.w <= 0 || seen.h <= 0) continue;
        if (!_damage) DrawBlit(*target, b, clip, seen, direct);
        else _damage->ForEachChanged(seen, [&](const SDL_Rect& part) { DrawBlit(*target, b, clip, part, direct); });
    }
    SDL_SetClipRect(target, &before);
    _blits.clear();
}

// `part` of the copy or fill: inside the view, above what later opaque copies cover.
void SoftwareBlitter::DrawBlit(SDL_Surface& target, const Blit& b, const SDL_Rect& clip, const SDL_Rect& part,
                               bool direct) {
    if (!b.surface) {
        FillPixels(target, part, b.color);
        return;
    }
    SDL_Surface& from = *b.surface;
    if (direct && b.coverage && ColorByte(b.color.a) != 255) {
        BlendCoverage(target, *b.coverage, b.rgb, b.dst, part, ColorByte(b.color.a));
        return;
    }
    const bool untinted = ColorByte(b.color.r) == 255 && ColorByte(b.color.g) == 255 && ColorByte(b.color.b) == 255;
    if (direct && b.opaque && untinted && from.format->format == target.format->format && !SDL_MUSTLOCK(&from)) {
        // SDL's own copy moves 8 bytes at a time unless both rows are 16-byte aligned.
        const auto* src = static_cast<const Uint8*>(from.pixels) + (part.y - b.dst.y) * from.pitch +
                          (b.sourceX + part.x - b.dst.x) * 4;
        auto* dst = static_cast<Uint8*>(target.pixels) + part.y * target.pitch + part.x * 4;
        const size_t bytes = static_cast<size_t>(part.w) * 4;
        for (int y = 0; y < part.h; ++y, src += from.pitch, dst += target.pitch) std::memcpy(dst, src, bytes);
        return;
    }
    SDL_SetSurfaceBlendMode(&from, b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(&from, ColorByte(b.color.r), ColorByte(b.color.g), ColorByte(b.color.b));
    SDL_SetSurfaceAlphaMod(&from, ColorByte(b.color.a));
    // SDL clips to the target's clip: the part, or the whole view.
    const bool whole = part.x == std::max(b.dst.x, clip.x) && part.w == std::min(b.dst.x + b.dst.w, clip.x + clip.w) - part.x &&
                       part.y == std::max(b.dst.y, clip.y);
    if (!whole) SDL_SetClipRect(&target, &part);
    SDL_Rect source{b.sourceX, 0, b.dst.w, std::min(b.visibleBottom, part.y + part.h) - b.dst.y};
    SDL_Rect to{b.dst.x, b.dst.y, source.w, source.h};
    SDL_BlitSurface(&from, &source, &target, &to);
    if (!whole) SDL_SetClipRect(&target, &clip);
}


}  // namespace hk
