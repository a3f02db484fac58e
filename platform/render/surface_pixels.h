#pragma once
// Loops over the pixels of 32-bit surfaces that SDL has no fast call for: what is opaque, flips,
// fills and blends the compiler can vectorise, and glyphs tinted into one colour.

#include "platform/core/color.h"
#include "platform/core/math.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace hk {

/// Where a glyph's rim stamps it, in steps of the rim's radius.
inline constexpr Vec2 kGlyphRimStamps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

/// Every pixel is fully opaque (a format without alpha always is).
bool AllOpaque(const SDL_Surface& s);

/// The smallest rectangle of `area` holding every pixel that is not fully clear (w 0 if none;
/// `area` itself for a format without alpha).
SDL_Rect SeenBounds(const SDL_Surface& s, const SDL_Rect& area);

/// Per column, the first row from which every pixel down to the bottom is opaque (s.h if none).
std::vector<int> SolidFrom(const SDL_Surface& s);

/// Mirrors a 32-bit surface in place by SDL_RendererFlip bits.
void FlipPixels(SDL_Surface& s, int flip);

/// Every pixel's colour times `rgb` (0xRRGGBB), alpha kept: what SDL's colour modulation does
/// to each pixel it blits.
void ModulatePixels(SDL_Surface& s, Uint32 rgb);

/// `color` (the target's own packing) over a pixel at `alpha`, two channels at a time, each
/// share divided by 255 and truncated as SDL's own blended fill does.
struct BlendInto {
    static constexpr Uint32 Div255(Uint32 x) { return ((x + 0x00010001 + ((x >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF; }
    explicit BlendInto(Uint32 color, Uint32 alpha)
        : ia(255 - alpha), rb(Div255((color & 0x00FF00FF) * alpha)), ag(Div255(((color >> 8) & 0x00FF00FF) * alpha)) {}
    Uint32 operator()(Uint32 d) const {
        return (Div255((d & 0x00FF00FF) * ia) + rb) | (Div255(((d >> 8) & 0x00FF00FF) * ia) + ag) << 8;
    }
    Uint32 ia, rb, ag;
};

/// `r` (inside the target) filled with `color`, blended by its alpha as SDL's blended fill does.
/// SDL's blended fill goes pixel by pixel through its generic code; this one the compiler can
/// vectorise. Inline, as it runs for every fill of the blitter's run.
inline void FillPixels(SDL_Surface& target, const SDL_Rect& r, Color color) {
    const Uint32 c = SDL_MapRGBA(target.format, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), 255);
    const Uint32 alpha = ColorByte(color.a);
    const BlendInto blend(c, alpha);
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + y * target.pitch) + r.x;
        if (alpha == 255) std::fill(row, row + r.w, c);
        else
            for (int x = 0; x < r.w; ++x) row[x] = blend(row[x]);
    }
}

/// A surface's alpha, a byte a pixel, row by row.
std::vector<Uint8> Coverage(const SDL_Surface& s);

/// A coverage mask in one colour at `alpha` over `r` (the mask's place), within `clip`: what
/// SDL does for a faded glyph, without its per-pixel modulation. Inline, as FillPixels.
inline void BlendCoverage(SDL_Surface& target, const std::vector<Uint8>& coverage, Uint32 rgb, const SDL_Rect& r,
                          const SDL_Rect& clip, Uint32 alpha) {
    const Uint32 c = SDL_MapRGBA(target.format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
    const int x0 = std::max(r.x, clip.x), x1 = std::min(r.x + r.w, clip.x + clip.w);
    const int y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.h, clip.y + clip.h);
    for (int y = y0; y < y1; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + y * target.pitch);
        const Uint8* from = coverage.data() + static_cast<size_t>((y - r.y) * r.w);
        for (int x = x0; x < x1; ++x) {
            const Uint32 a = from[x - r.x] * alpha / 255;
            if (a) row[x] = BlendInto(c, a)(row[x]);
        }
    }
}

/// A white glyph's coverage in one colour (0xRRGGBB), run-length coded. With a rim radius: the
/// glyph stamped at its eight neighbours that far away, one over the other, as one picture (what
/// the stamps leave of the picture below is the product of what each leaves), `rim` wider on
/// every side. Null when SDL could not make it.
SDL_Surface* TintGlyph(const SDL_Surface& glyph, int rim, Uint32 rgb);

}  // namespace hk
