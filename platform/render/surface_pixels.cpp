/*
 * Reads and rewrites SDL surface pixels in memory, a row at a time, stepping by the pitch because
 * rows may be padded. The functions share no state and can run in any order. The three opacity
 * tests look at the format before touching pixels, while the others take 32-bit pixels as given.
 * None of them locks a surface, so the caller does that where SDL requires it.
 */
#include "platform/render/surface_pixels.h"

#include <algorithm>
#include <cmath>

namespace hk {

bool AllOpaque(const SDL_Surface& s) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s.format->format)) return true;
    // Alpha in any other layout gets a cautious false, since a picture reported opaque may be
    // drawn without blending.
    if (s.format->BytesPerPixel != 4 || !s.format->Amask) return false;
    const Uint32 mask = s.format->Amask;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

SDL_Rect SeenBounds(const SDL_Surface& s, const SDL_Rect& area) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s.format->format) || s.format->BytesPerPixel != 4 || !s.format->Amask) return area;
    const Uint32 mask = s.format->Amask;
    // The bounds start inside out, so the first hit sets all four and no hit leaves x1 below x0.
    // With area.x 10 and area.w 5 they start at 15 and 9; a lone hit at x 12 makes both 12, a
    // width of 1.
    int x0 = area.x + area.w, x1 = area.x - 1, y0 = area.y + area.h, y1 = area.y - 1;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, s.h); ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, s.w); ++x)
            if (row[x] & mask) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    }
    return x1 < x0 ? SDL_Rect{area.x, area.y, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Works up from the bottom row and closes a column at its first pixel that is not fully opaque.
// Alphas 255, 0, 255, 255 from the top give 2: the opaque pixel in row 0 no longer counts.
std::vector<int> SolidFrom(const SDL_Surface& s) {
    std::vector<int> from(static_cast<size_t>(s.w), s.h);
    if (s.format->BytesPerPixel != 4 || !s.format->Amask) return from;
    const Uint32 mask = s.format->Amask;
    std::vector<bool> open(static_cast<size_t>(s.w), true);  // still solid from the bottom up
    for (int y = s.h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        bool any = false;
        for (int x = 0; x < s.w; ++x) {
            if (!open[static_cast<size_t>(x)]) continue;
            if ((row[x] & mask) == mask) {
                from[static_cast<size_t>(x)] = y;
                any = true;
            } else {
                open[static_cast<size_t>(x)] = false;
            }
        }
        if (!any) break;
    }
    return from;
}

void FlipPixels(SDL_Surface& s, int flip) {
    auto* base = static_cast<Uint8*>(s.pixels);
    if (flip & SDL_FLIP_HORIZONTAL) {
        for (int y = 0; y < s.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(base + y * s.pitch);
            std::reverse(row, row + s.w);
        }
    }
    if (flip & SDL_FLIP_VERTICAL) {
        for (int y = 0; y < s.h / 2; ++y)
            std::swap_ranges(base + y * s.pitch, base + y * s.pitch + s.w * 4, base + (s.h - 1 - y) * s.pitch);
    }
}

void ModulatePixels(SDL_Surface& s, Uint32 rgb) {
    const SDL_PixelFormat& f = *s.format;
    const Uint32 m[3] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    const Uint32 masks[3] = {f.Rmask, f.Gmask, f.Bmask};
    const Uint8 shifts[3] = {f.Rshift, f.Gshift, f.Bshift};
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            Uint32 p = row[x];
            for (int c = 0; c < 3; ++c) {
                const Uint32 v = (p & masks[c]) >> shifts[c];
                // The division truncates: 200 times 128 is 25600, which gives 100, while a factor
                // of 255 leaves the channel unchanged.
                p = (p & ~masks[c]) | ((v * m[c] / 255) << shifts[c] & masks[c]);
            }
            row[x] = p;
        }
    }
}

// Takes the top byte as alpha, as in ARGB8888. The rows are packed without padding, so
// BlendCoverage needs a rectangle exactly s.w wide to step through them.
std::vector<Uint8> Coverage(const SDL_Surface& s) {
    std::vector<Uint8> out(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) out[static_cast<size_t>(y * s.w + x)] = static_cast<Uint8>(row[x] >> 24);
    }
    return out;
}

SDL_Surface* TintGlyph(const SDL_Surface& glyph, int rim, Uint32 rgb) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, glyph.w + 2 * rim, glyph.h + 2 * rim, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const auto alphaAt = [&glyph](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= glyph.w || y >= glyph.h) return 0;
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph.pixels) + y * glyph.pitch)[x] >> 24;
    };
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            Uint32 a = 0;
            if (rim == 0) {
                a = alphaAt(x, y);
            } else {
                // What shows through is the product of what each stamp lets through. Two stamps of
                // alpha 128 leave 0.498 * 0.498 = 0.248, so the rim's alpha there is 192.
                float left = 1;
                for (const Vec2 d : kGlyphRimStamps)
                    left *= 1.0f - static_cast<float>(alphaAt(x - rim - static_cast<int>(d.x) * rim,
                                                              y - rim - static_cast<int>(d.y) * rim)) / 255.0f;
                a = static_cast<Uint32>(std::lround((1.0f - left) * 255.0f));
            }
            row[x] = a << 24 | rgb;
        }
    }
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
    // Once SDL has run-length coded the surface, its pixels can be read only under
    // SDL_LockSurface.
    SDL_SetSurfaceRLE(out, 1);
    return out;
}

}  // namespace hk
