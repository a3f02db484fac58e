/*
 * Turns every draw call into a box of output pixels and a 64-bit hash of its arguments, and hands
 * both to the damage grid. Upright quads are narrowed to the parts of their source that are not
 * clear, which Seen reads from the texture once and keeps in _seen. Turned quads, triangles,
 * glyphs and lines go in with one box each through MixWhole. The boxes are padded outward, so that
 * rounding and filtering stay inside them.
 */
#include "platform/render/damage_painter.h"

#include "platform/render/sdl_draw.h"
#include "platform/render/surface_pixels.h"
#include "platform/render/texture.h"
#include "platform/text/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hk {

namespace {

// FNV-1a over plain values (no padding bytes).
class Print {
public:
    // The comma fold hashes the arguments from left to right, so the same values in another order
    // give another hash.
    template <class... T>
    explicit Print(const T&... values) {
        (Bytes(&values, sizeof(values)), ...);
    }
    // Public so that DrawTriangles can append whole arrays after the constructor has hashed the
    // texture's id.
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3ULL;
    }
    uint64_t hash = 0xcbf29ce484222325ULL;
};

// The colour as drawn: bytes, so that float noise below a step changes nothing.
uint32_t Bytes(Color c) {
    // Red lands in the top byte and alpha in the lowest: bytes 1, 2, 3 and 4 pack to 0x01020304.
    return uint32_t(ColorByte(c.r)) << 24 | uint32_t(ColorByte(c.g)) << 16 | uint32_t(ColorByte(c.b)) << 8 | ColorByte(c.a);
}

// Low edges round down and high edges round up before the slack is added, so no partly covered
// pixel is lost. From 1.2 to 3.5 with a slack of 2, the box runs from -1 to 6 and is 7 wide.
SDL_Rect Around(float x0, float y0, float x1, float y1, int slack) {
    const int l = static_cast<int>(std::floor(x0)) - slack, t = static_cast<int>(std::floor(y0)) - slack;
    const int r = static_cast<int>(std::ceil(x1)) + slack, b = static_cast<int>(std::ceil(y1)) + slack;
    return {l, t, std::max(r - l, 0), std::max(b - t, 0)};
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace

// The fourth corner follows from the other three, and taking the extremes of all four makes the
// box hold for mirrored and turned quads alike. Corners bl (0,10), br (10,10) and tl (0,0) give tr
// (10,0) and, with the slack, a box at (-2,-2) of 14 by 14.
SDL_Rect DamagePainter::QuadBox(Vec2 bl, Vec2 br, Vec2 tl) {
    const Vec2 tr = br + tl - bl;
    const Vec2 lo = glm::min(glm::min(bl, br), glm::min(tl, tr));
    const Vec2 hi = glm::max(glm::max(bl, br), glm::max(tl, tr));
    return Around(lo.x, lo.y, hi.x, hi.y, 2);
}

void DamagePainter::DrawQuad(const Texture* texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color) {
    if (color.a <= 0) return;
    const uint64_t id = texture ? texture->id() : 0;
    // A level bottom edge and an upright left edge mean the quad is not turned or skewed; it may
    // still be mirrored.
    if (Near(bl.y, br.y) && Near(bl.x, tl.x)) {
        // As the blitter draws it: on whole pixels, so a layer that moves less than one does not change.
        const SDL_FRect e = PixelEdges(bl, br, tl);
        const SDL_Rect dst{static_cast<int>(e.x), static_cast<int>(e.y), static_cast<int>(e.w), static_cast<int>(e.h)};
        // src goes in unrounded, so scrolling the source by part of a pixel still changes the
        // hash.
        const Print print(id, src, dst, QuadFlip(bl, br, tl), Bytes(color));
        // A copy too big to make (a huge zoom) goes through SDL.
        // The box is the one SdlPainter tests, should the blitter hand it over (a size tweening).
        if (static_cast<double>(dst.w) * dst.h > 4.0 * std::max(_grid.width() * _grid.height(), 1)) {
            // The area is computed in double because a huge zoom could overflow an int. With a
            // grid of 1920 by 1080 the limit is 4 * 2,073,600 = 8,294,400; the floor of 1 keeps it
            // above zero for an empty grid.
            _grid.MixWhole(QuadBox(bl, br, tl), print.hash);
            return;
        }
        // Only where it is not clear: a backdrop layer's empty sky stays unchanged as it scrolls.
        const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w), static_cast<int>(src.h)};
        // A source that truncates to less than one pixel lands here too, as it leaves Seen nothing
        // to scan.
        if (!texture || s.w <= 0 || s.h <= 0) {  // a fill
            _grid.Mix(QuadBox(bl, br, tl), print.hash);
            return;
        }
        const std::vector<SDL_Rect>& seen = Seen(*texture, s);
        // Nothing was trimmed, so the whole quad is marked. Opaque textures and those whose pixels
        // cannot be read come back this way.
        if (seen.size() == 1 && seen[0].x == s.x && seen[0].y == s.y && seen[0].w == s.w && seen[0].h == s.h) {
            _grid.Mix(QuadBox(bl, br, tl), print.hash);
            return;
        }
        // Every part carries the hash of the whole call. A source that is clear throughout has no
        // parts and marks nothing.
        for (const SDL_Rect& part : seen) _grid.Mix(SeenBox(src, part, bl, br, tl), print.hash);
        return;
    }
    // The exact corners are hashed here, so a turned quad counts as changed however little it
    // moves.
    const Print print(id, src, bl, br, tl, Bytes(color));
    _grid.MixWhole(QuadBox(bl, br, tl), print.hash);
}

// The cast to uint32_t keeps a negative value from spreading its sign over the upper half. The
// last shift folds high bits into the low ones, which matter most when a bucket is picked.
size_t DamagePainter::SourceKeyHash::operator()(const SourceKey& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ULL;
    for (int v : {k.x, k.y, k.w, k.h}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ULL;
    return static_cast<size_t>(h ^ (h >> 29));
}

// Results are cached by texture id and rectangle and are not dropped while the painter lives, so
// the pixels behind an id must stay the same. The returned reference survives later insertions,
// because unordered_map does not move its elements when it grows.
const std::vector<SDL_Rect>& DamagePainter::Seen(const Texture& texture, const SDL_Rect& source) {
    const SourceKey key{texture.id(), source.x, source.y, source.w, source.h};
    if (auto it = _seen.find(key); it != _seen.end()) return it->second;
    // Starting from the whole source means that any step failing below marks too much rather than
    // too little.
    std::vector<SDL_Rect> seen{source};
    Uint32 format = 0;
    void* pixels = nullptr;
    int pitch = 0;
    // SDL locks streaming textures only, so others fail here and keep the whole source. The lock
    // comes last in the chain, so the unlock below runs only after a lock that worked.
    if (!texture.opaque() && texture.sdl() && SDL_QueryTexture(texture.sdl(), &format, nullptr, nullptr, nullptr) == 0 &&
        SDL_LockTexture(texture.sdl(), nullptr, &pixels, &pitch) == 0) {
        // The surface borrows the locked pixels without copying them, so it has to be freed before
        // the texture is unlocked.
        if (SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.width(), texture.height(), 32, pitch, format)) {
            // In upright strips: a wide backdrop's peaks rise in some of them only.
            seen.clear();
            // A source 200 wide gets 200 / 64 = 3 strips; one 2048 wide would get 32 and is held
            // to 16.
            const int strips = std::clamp(source.w / kSeenStrip, 1, kSeenStrips);
            for (int i = 0; i < strips; ++i) {
                // Multiplying before dividing makes neighbours share an edge and the last strip
                // end at the source's edge: 200 in 3 strips splits at 0, 66, 133 and 200.
                const int x0 = source.x + source.w * i / strips, x1 = source.x + source.w * (i + 1) / strips;
                const SDL_Rect part = SeenBounds(*whole, SDL_Rect{x0, source.y, x1 - x0, source.h});
                if (part.w > 0 && part.h > 0) seen.push_back(part);
            }
            SDL_FreeSurface(whole);
        }
        SDL_UnlockTexture(texture.sdl());
    }
    return _seen.emplace(key, std::move(seen)).first->second;
}

// Maps the seen part to fractions of the source, then onto the quad. With a source 64 wide from 0,
// a part at 16 that is 32 wide and a quad 128 wide from 0, u runs from 15/64 to 49/64, or pixels
// 30 to 98, and the slack makes that 28 to 100. The source's sides must not be zero; DrawQuad sees
// to that.
SDL_Rect DamagePainter::SeenBox(const Rect& source, const SDL_Rect& seen, Vec2 bl, Vec2 br, Vec2 tl) {
    // A source pixel more on each side: scaling up blends its neighbours into the picture's edge.
    const float u0 = (static_cast<float>(seen.x - 1) - source.x) / source.w;
    const float u1 = (static_cast<float>(seen.x + seen.w + 1) - source.x) / source.w;
    const float v0 = (static_cast<float>(seen.y - 1) - source.y) / source.h;
    const float v1 = (static_cast<float>(seen.y + seen.h + 1) - source.y) / source.h;
    const Vec2 across = br - bl, down = bl - tl;
    // The clamp keeps the extra source pixel from pushing the box past the quad's own edges. v
    // grows downwards from the top left corner.
    const auto at = [&](float u, float v) { return tl + across * std::clamp(u, 0.0f, 1.0f) + down * std::clamp(v, 0.0f, 1.0f); };
    const Vec2 a = at(u0, v0), b = at(u1, v0), c = at(u0, v1), d = at(u1, v1);
    const Vec2 lo = glm::min(glm::min(a, b), glm::min(c, d)), hi = glm::max(glm::max(a, b), glm::max(c, d));
    return Around(lo.x, lo.y, hi.x, hi.y, 2);
}

void DamagePainter::FillRect(const Rect& r, Color color) {
    if (color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    const SDL_Rect dst = SoftwareRect(r.x, r.y, r.w, r.h);
    const Print print(dst, Bytes(color));
    // A fill that rounds to no width still marks something: at x 10 with width 0, the box starts
    // at 9 and is 3 wide.
    _grid.Mix(SDL_Rect{dst.x - 1, dst.y - 1, std::max(dst.w, 1) + 2, std::max(dst.h, 1) + 2}, print.hash);
}

void DamagePainter::DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                                  std::span<const int> indices) {
    if (vertices.empty()) return;
    // The vertices can be hashed as raw bytes because SDL_Vertex has no padding.
    Print print(texture ? texture->id() : uint64_t{0});
    print.Bytes(vertices.data(), vertices.size_bytes());
    print.Bytes(indices.data(), indices.size_bytes());
    _grid.MixWhole(TrianglesBox(vertices), print.hash);
}

SDL_Rect DamagePainter::TrianglesBox(std::span<const SDL_Vertex> vertices) {
    if (vertices.empty()) return {0, 0, 0, 0};
    // Starting from the first vertex, not from zero, keeps the box from stretching to the origin.
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (const SDL_Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    return Around(x0, y0, x1, y1, 2);
}

SDL_Rect DamagePainter::GlyphBox(FontCache& fonts, char32_t codepoint, int pixelSize, int radius, Vec2 topLeft,
                                 float degrees, Vec2 pivot) {
    const int size = std::clamp(pixelSize, FontCache::kMinPixelSize, FontCache::kMaxPixelSize);
    const Glyph& g = fonts.GetGlyph(size, codepoint);
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height), rim = static_cast<float>(radius);
    if (degrees == 0) return Around(topLeft.x - rim, topLeft.y - rim, topLeft.x + w + rim, topLeft.y + h + rim, 2);
    // Turned about the pivot: somewhere within the glyph's reach of where its centre goes.
    const float reach = 0.5f * std::hypot(w, h) + rim;
    const Vec2 d = topLeft + Vec2{w, h} * 0.5f - pivot;
    const float far = std::hypot(d.x, d.y);
    return Around(pivot.x - far - reach, pivot.y - far - reach, pivot.x + far + reach, pivot.y + far + reach, 2);
}

void DamagePainter::DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) {
    if (color.a <= 0) return;
    const Vec2 at{std::round(topLeft.x), std::round(topLeft.y)};
    // An unturned glyph is hashed at its rounded place, so moves that round to the same pixel
    // change nothing. The box uses the unrounded place; its slack of 2 covers the half pixel
    // between them.
    const Print print(codepoint, pixelSize, degrees == 0 ? at : topLeft, Bytes(color), degrees, pivot);
    _grid.MixWhole(GlyphBox(_fonts, codepoint, pixelSize, 0, topLeft, degrees, pivot), print.hash);
}

void DamagePainter::DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color,
                                 float degrees, Vec2 pivot) {
    if (color.a <= 0 || radius <= 0) return;
    const Vec2 at{std::round(topLeft.x), std::round(topLeft.y)};
    // The radius is hashed and also widens the box, so a rim that grows in place counts as
    // changed.
    const Print print(codepoint, pixelSize, radius, degrees == 0 ? at : topLeft, Bytes(color), degrees, pivot);
    _grid.MixWhole(GlyphBox(_fonts, codepoint, pixelSize, radius, topLeft, degrees, pivot), print.hash);
}

void DamagePainter::DrawLine(Vec2 a, Vec2 b, Color color) {
    // Swapping the ends changes the hash, though the box stays the same.
    const Print print(a, b, Bytes(color));
    _grid.MixWhole(Around(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), 2), print.hash);
}

}  // namespace hk
