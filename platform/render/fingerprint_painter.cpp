/*
 * Feeds the arguments of the draw calls into one running hash, in the order they come. Begin has
 * to be called before each frame, or the hash carries on from the last one. Floats are hashed bit
 * for bit, so even a move of less than a pixel changes the result.
 */
#include "platform/render/fingerprint_painter.h"

namespace hk {

// What the drawing painter leaves out (nothing to see) is left out here too.

void FingerprintPainter::DrawQuad(const Texture* texture, const Rect& src, Vec2 bl, Vec2 br, Vec2 tl, Color color) {
    if (color.a <= 0) return;
    // The texture goes in as its pointer, so textures are told apart by address, not by content.
    Mix(texture, src, bl, br, tl, color);
}

void FingerprintPainter::FillRect(const Rect& r, Color color) {
    if (color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    Mix(r, color);
}

void FingerprintPainter::DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                                       std::span<const int> indices) {
    if (vertices.empty()) return;
    Mix(texture);
    MixBytes(vertices.data(), vertices.size_bytes());
    MixBytes(indices.data(), indices.size_bytes());
}

void FingerprintPainter::DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees,
                                   Vec2 pivot) {
    if (color.a <= 0) return;
    Mix(codepoint, pixelSize, topLeft, color, degrees, pivot);
}

void FingerprintPainter::DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color,
                                      float degrees, Vec2 pivot) {
    if (color.a <= 0 || radius <= 0) return;
    Mix(codepoint, pixelSize, radius, topLeft, color, degrees, pivot);
}

// Lines have no alpha test, so a clear one changes the hash too.
void FingerprintPainter::DrawLine(Vec2 a, Vec2 b, Color color) { Mix(a, b, color); }

}  // namespace hk
