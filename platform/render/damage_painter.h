#pragma once
// A painter that draws nothing: it marks what each draw call of a frame would touch in a
// DamageGrid, with a fingerprint of the call, so that the software renderer draws only the
// cells whose draws changed. Its boxes hold everything the drawing painter may touch.

#include "platform/render/damage_grid.h"
#include "platform/render/painter.h"

#include <unordered_map>
#include <vector>

namespace hk {

class FontCache;

class DamagePainter final : public Painter {
public:
    DamagePainter(DamageGrid& grid, FontCache& fonts) : _grid(grid), _fonts(fonts) {}

    void DrawQuad(const Texture* texture, const Rect& source, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                  Color color) override;
    void FillRect(const Rect& output, Color color) override;
    void DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                       std::span<const int> indices) override;
    void DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) override;
    void DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color, float degrees,
                      Vec2 pivot) override;
    void DrawLine(Vec2 a, Vec2 b, Color color) override;

    /// Where the drawing painter may put a glyph, or its rim (`radius` > 0), turned or not.
    static SDL_Rect GlyphBox(FontCache& fonts, char32_t codepoint, int pixelSize, int radius, Vec2 topLeft,
                             float degrees, Vec2 pivot);
    /// The pixels a parallelogram with these corners may touch.
    static SDL_Rect QuadBox(Vec2 bl, Vec2 br, Vec2 tl);
    /// The pixels triangles with these corners may touch.
    static SDL_Rect TrianglesBox(std::span<const SDL_Vertex> vertices);

private:
    struct SourceKey {
        uint64_t texture;
        int x, y, w, h;
        bool operator==(const SourceKey&) const = default;
    };
    struct SourceKeyHash {
        size_t operator()(const SourceKey& k) const;
    };
    static constexpr int kSeenStrip = 64, kSeenStrips = 16;  // source pixels at least; at most
    // The parts of a picture's source that are not clear, in the source's pixels, strip by
    // upright strip (none: clear throughout); the whole source when the pixels cannot be read.
    const std::vector<SDL_Rect>& Seen(const Texture& texture, const SDL_Rect& source);
    // Where a quad puts that part of its source, give or take the filtering.
    static SDL_Rect SeenBox(const Rect& source, const SDL_Rect& seen, Vec2 bl, Vec2 br, Vec2 tl);

    DamageGrid& _grid;
    FontCache& _fonts;
    std::unordered_map<SourceKey, std::vector<SDL_Rect>, SourceKeyHash> _seen;
};

}  // namespace hk
