#pragma once
// Small drawing steps on SDL's renderer that the painter and the software blitter share.

#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

#include <SDL.h>

namespace hk {

SDL_Color ToSdl(Color c);

/// Sets the colour of fills and lines; an opaque one is drawn without blending (the software
/// renderer's blended fill of a whole view costs as much as everything else in the frame).
void SetDrawColor(SDL_Renderer* renderer, Color c);

/// Two triangles; `uv` is the texture's part (0..1) with its top-left at `tl`.
void DrawParallelogram(SDL_Renderer* renderer, SDL_Texture* texture, Vec2 bl, Vec2 br, Vec2 tl, Color color, Rect uv);

/// An axis-aligned quad's edges on whole pixels, rounded each on its own: quads that share an
/// edge (tiles) then meet exactly, with neither a gap nor an overlap at any camera position.
SDL_FRect PixelEdges(Vec2 bl, Vec2 br, Vec2 tl);

/// What SDL's software renderer makes of a float rectangle: it truncates each field.
inline SDL_Rect SoftwareRect(float x, float y, float w, float h) {
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

/// The flips that take the quad's bottom-left, bottom-right and top-left corners where they are.
inline int QuadFlip(Vec2 bl, Vec2 br, Vec2 tl) {
    int flip = SDL_FLIP_NONE;
    if (br.x < bl.x) flip |= SDL_FLIP_HORIZONTAL;
    if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
    return flip;
}

}  // namespace hk
