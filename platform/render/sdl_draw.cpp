/*
 * Turns the engine's colours and corner points into SDL draw state, vertices and rectangles.
 */
#include "platform/render/sdl_draw.h"

#include <algorithm>
#include <cmath>

namespace hk {

SDL_Color ToSdl(Color c) { return {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}; }

void SetDrawColor(SDL_Renderer* renderer, Color c) {
    const Uint8 alpha = ColorByte(c.a);
    SDL_SetRenderDrawColor(renderer, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), alpha);
    SDL_SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void DrawParallelogram(SDL_Renderer* renderer, SDL_Texture* texture, Vec2 bl, Vec2 br, Vec2 tl, Color color, Rect uv) {
    // The fourth corner follows from the others: bl (0, 10), br (8, 10) and tl (0, 0) give (8, 0).
    const Vec2 tr = br + tl - bl;
    const SDL_Color c = ToSdl(color);
    const SDL_Vertex v[4] = {{{bl.x, bl.y}, c, {uv.x, uv.yMax()}},
                             {{br.x, br.y}, c, {uv.xMax(), uv.yMax()}},
                             {{tl.x, tl.y}, c, {uv.x, uv.y}},
                             {{tr.x, tr.y}, c, {uv.xMax(), uv.y}}};
    static constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer, texture, v, 4, kQuad, 6);
}

SDL_FRect PixelEdges(Vec2 bl, Vec2 br, Vec2 tl) {
    // The width comes from the rounded edges: 0.4 to 10.6 becomes 0 to 11, and a neighbour
    // starting at 10.6 starts at 11. Sorting drops any mirroring, which QuadFlip reports.
    const float x0 = std::round(std::min(bl.x, br.x)), x1 = std::round(std::max(bl.x, br.x));
    const float y0 = std::round(std::min(tl.y, bl.y)), y1 = std::round(std::max(tl.y, bl.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace hk
