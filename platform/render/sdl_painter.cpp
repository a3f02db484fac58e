/*
 * Draws through SDL, offering fills, textured quads and unturned glyphs to the blitter first when
 * the fast path is on. What goes to SDL is checked against the damage grid by Due, and the
 * blitter's waiting run is flushed before the SDL call so that earlier things stay underneath.
 * Colour and alpha modulation stay on a texture between draws, so each SDL draw of one sets them
 * again. Drawing belongs between BeginFrame, which sets the clip and the view used for culling,
 * and EndFrame.
 */
#include "platform/render/sdl_painter.h"

#include "platform/render/damage_grid.h"
#include "platform/render/damage_painter.h"
#include "platform/render/sdl_draw.h"
#include "platform/render/software_blitter.h"
#include "platform/render/surface_pixels.h"
#include "platform/render/texture.h"
#include "platform/text/font_cache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

namespace {
constexpr Color kLetterbox = Color::Black();

// A hundredth of a pixel absorbs float error in the corners of an unturned quad.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontCache& fonts, SoftwareBlitter& blitter)
    : _renderer(renderer), _fonts(fonts), _blitter(blitter) {}

// The box must hold every pixel the draw can touch, or a change at its edge would go undrawn. Ask
// only when about to draw through SDL, since a partly changed box also invalidates the grid.
bool SdlPainter::Due(const SDL_Rect& box) {
    if (!_damage || _damage->AllChanged(box)) return true;
    if (_damage->Unchanged(box)) return false;
    // Partly changed (a draw the grid took for the blitter's): drawn, and the next frame drawn whole.
    _damage->Invalidate();
    return true;
}

void SdlPainter::BeginFrame(const Rect& viewport, Vec2 out, Color background) {
    _viewport = viewport;
    // The bars lie outside the view, so a clip left on it would hide them.
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (_fast) {
        // The bars only, beside the view (the window keeps what the view showed); the blitter
        // fills the view before the first thing drawn, unless that covers it.
        if (viewport.x > 0 || viewport.y > 0 || viewport.w < out.x || viewport.h < out.y) {
            SetDrawColor(_renderer, kLetterbox);
            // Top, bottom, left and right. A view of 800 by 450 at (0, 75) in an output of 800 by
            // 600 gives bars 75 high above and below, and side bars of width 0, which are skipped.
            const SDL_FRect bars[4] = {{0, 0, out.x, viewport.y},
                                       {0, viewport.yMax(), out.x, out.y - viewport.yMax()},
                                       {0, viewport.y, viewport.x, viewport.h},
                                       {viewport.xMax(), viewport.y, out.x - viewport.xMax(), viewport.h}};
            for (const SDL_FRect& bar : bars)
                if (bar.w > 0 && bar.h > 0) SDL_RenderFillRectF(_renderer, &bar);
        }
    } else {
        SetDrawColor(_renderer, kLetterbox);
        SDL_RenderClear(_renderer);
        FillRect(viewport, background);
    }
    const SDL_Rect clip{static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.w),
                        static_cast<int>(viewport.h)};
    SDL_RenderSetClipRect(_renderer, &clip);
}

void SdlPainter::EndFrame() {
    // Must come before the clip is lifted. It also fills the view if the background still waits
    // because nothing was drawn over it.
    _blitter.Flush();
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlPainter::DrawQuad(const Texture* texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color) {
    if (!_renderer || color.a <= 0) return;
    // Asks for no pixels yet: a picture drawn from its pre-scaled copies may have let its own go.
    if (texture && !texture->available()) return;
    // Most of a level is off screen: skip it here rather than in SDL's clipping.
    const Vec2 tr = br + tl - bl;
    // All four corners count, as any of them can be the outermost one of a turned quad.
    const Vec2 lo = glm::min(glm::min(bl, br), glm::min(tl, tr));
    const Vec2 hi = glm::max(glm::max(bl, br), glm::max(tl, tr));
    // Before the first BeginFrame the view is empty and nothing is culled.
    if (_viewport.w > 0 && (hi.x < _viewport.x || hi.y < _viewport.y || lo.x > _viewport.xMax() || lo.y > _viewport.yMax()))
        return;
    const bool axisAligned = Near(bl.y, br.y) && Near(bl.x, tl.x);
    // The blitter draws a turned picture through SDL, whole: drawn again over itself it would blend twice.
    if (texture && !axisAligned && !Due(DamagePainter::QuadBox(bl, br, tl))) return;
    // False means the blitter drew nothing, and the quad goes on to SDL below.
    if (texture && _fast && _blitter.DrawTexture(*texture, src, bl, br, tl, color, axisAligned)) return;
    SDL_Texture* tex = texture ? texture->sdl() : nullptr;
    if (texture && !tex) return;
    // Asked only after the blitter has refused, because the blitter limits its queued copies to
    // the changed cells itself.
    if (tex && axisAligned && !Due(DamagePainter::QuadBox(bl, br, tl))) return;
    if (axisAligned) {
        const SDL_FRect dst = PixelEdges(bl, br, tl);
        // A sliver can round away: from 10.1 to 10.4 both edges become 10, leaving no width.
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            // FillRect tries the blitter and asks Due itself, so neither is done here for a plain
            // quad.
            FillRect({dst.x, dst.y, dst.w, dst.h}, color);
            return;
        }
        _blitter.Flush();
        // Without blending, the alpha set below would have no effect.
        if (texture->opaque()) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // as the fast path left it
        const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w), static_cast<int>(src.h)};
        const int flip = QuadFlip(bl, br, tl);
        SDL_SetTextureColorMod(tex, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
        SDL_SetTextureAlphaMod(tex, ColorByte(color.a));
        if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(_renderer, tex, &s, &dst);  // the software renderer's fast path
        else SDL_RenderCopyExF(_renderer, tex, &s, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    _blitter.Flush();
    // SDL_RenderGeometry wants texture coordinates from 0 to 1: a source 32 wide at x 32 in a
    // texture 128 wide gives u from 0.25 to 0.5.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        u0 = src.x / static_cast<float>(texture->width());
        u1 = src.xMax() / static_cast<float>(texture->width());
        v0 = src.y / static_cast<float>(texture->height());
        v1 = src.yMax() / static_cast<float>(texture->height());
    }
    if (tex) {
        if (texture->opaque()) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // Colour and alpha travel in the vertices here, so the texture's own are set to neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    DrawParallelogram(_renderer, tex, bl, br, tl, color, {u0, v0, u1 - u0, v1 - v0});
}

void SdlPainter::FillRect(const Rect& r, Color color) {
    if (!_renderer || color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    if (_fast && _blitter.Fill(r, color)) return;
    // One pixel wider on each side, since truncation could cut the box short: x 10.6 and width 5.7
    // ask about 9 to 16, while the software fill covers 10 to 15.
    if (!Due(SoftwareRect(r.x - 1, r.y - 1, r.w + 2, r.h + 2))) return;
    _blitter.Flush();
    SetDrawColor(_renderer, color);
    const SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(_renderer, &f);
}

void SdlPainter::DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                               std::span<const int> indices) {
    if (!_renderer || vertices.empty()) return;
    if (_damage && !Due(DamagePainter::TrianglesBox(vertices))) return;
    _blitter.Flush();
    SDL_Texture* tex = texture ? texture->sdl() : nullptr;
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    // Without indices SDL takes the vertices in order, three to a triangle.
    SDL_RenderGeometry(_renderer, tex, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

void SdlPainter::DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) {
    if (!_renderer || color.a <= 0) return;
    // False when the blitter cannot make the tinted glyph, for example past its limit for one
    // frame; the font cache's texture is then drawn instead.
    if (_fast && degrees == 0 && _blitter.DrawTinted(codepoint, pixelSize, 0, topLeft, color)) return;
    const Glyph& g = _fonts.GetGlyph(pixelSize, codepoint);
    if (!g.texture) return;
    if (_damage && !Due(DamagePainter::GlyphBox(_fonts, codepoint, pixelSize, 0, topLeft, degrees, pivot))) return;
    _blitter.Flush();
    SDL_SetTextureColorMod(g.texture, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
    SDL_SetTextureAlphaMod(g.texture, ColorByte(color.a));
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    if (degrees == 0) {
        // Rounded as the blitter rounds it, so a glyph does not shift when it changes from one
        // path to the other.
        const SDL_FRect dst{std::round(topLeft.x), std::round(topLeft.y), w, h};
        SDL_RenderCopyF(_renderer, g.texture, nullptr, &dst);
        return;
    }
    // The glyph's centre goes round the pivot; the glyph turns about its own centre by the same
    // angle. Screen y points down, so counter-clockwise is a negative angle there.
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    // A glyph of 10 by 10 at (15, -5) with its pivot at (0, 0) has d = (20, 0); at 90 degrees the
    // centre becomes (0, -20), straight above the pivot.
    const Vec2 d = topLeft + Vec2{w, h} * 0.5f - pivot;
    const Vec2 centre = pivot + Vec2{d.x * c + d.y * s, -d.x * s + d.y * c};
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    SDL_RenderCopyExF(_renderer, g.texture, nullptr, &dst, -degrees, nullptr, SDL_FLIP_NONE);
}

void SdlPainter::DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color,
                              float degrees, Vec2 pivot) {
    if (!_renderer || color.a <= 0 || radius <= 0) return;
    // Faded stamps show through one another, unlike one faded picture of them all.
    if (_fast && degrees == 0 && ColorByte(color.a) == 255 &&
        _blitter.DrawTinted(codepoint, pixelSize, radius, topLeft, color))
        return;
    // All stamps share the pivot, so a turned rim stays around its turned glyph. Each may still
    // take the fast path in DrawGlyph.
    for (const Vec2 d : kGlyphRimStamps)
        DrawGlyph(codepoint, pixelSize, topLeft + d * static_cast<float>(radius), color, degrees, pivot);
}

void SdlPainter::DrawLine(Vec2 a, Vec2 b, Color color) {
    if (!_renderer) return;
    // The ends may come in any order, so they are sorted into corners: (30, 5) to (10, 20) gives
    // bottom-left (10, 20), bottom-right (30, 20) and top-left (10, 5).
    if (!Due(DamagePainter::QuadBox({std::min(a.x, b.x), std::max(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)},
                                    {std::min(a.x, b.x), std::min(a.y, b.y)})))
        return;
    _blitter.Flush();
    SetDrawColor(_renderer, color);
    SDL_RenderDrawLineF(_renderer, a.x, a.y, b.x, b.y);
}

}  // namespace hk
