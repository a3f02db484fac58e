#pragma once
// What renderers and screen layers draw with, in output pixels (y down), valid inside a frame.
// The render service hands them its current painter: the one that draws (SdlPainter) or the one
// that only fingerprints a frame to tell whether it changed (FingerprintPainter).

#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

#include <SDL.h>

#include <span>

namespace hk {

class Texture;

class Painter {
public:
    virtual ~Painter() = default;

    /// A textured parallelogram: the source rect's (pixels) bottom-left goes to `bottomLeft`, its
    /// bottom-right to `bottomRight`, its top-left to `topLeft`. Null texture fills with `color`.
    virtual void DrawQuad(const Texture* texture, const Rect& source, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                          Color color) = 0;
    virtual void FillRect(const Rect& output, Color color) = 0;
    /// Triangles; `texture` may be null.
    virtual void DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                               std::span<const int> indices) = 0;
    /// One rich-text glyph from the font cache; with `degrees` (counter-clockwise on screen) the
    /// glyph is turned by that much about `pivot`.
    virtual void DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees = 0,
                           Vec2 pivot = {}) = 0;
    /// The glyph's rim, under it: the glyph stamped at its eight neighbours `radius` pixels away.
    virtual void DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color,
                              float degrees = 0, Vec2 pivot = {}) = 0;
    /// A one-pixel line (debug shapes).
    virtual void DrawLine(Vec2 a, Vec2 b, Color color) = 0;
};

}  // namespace hk
