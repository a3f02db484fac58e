#pragma once
// The painter that draws, through SDL's renderer. With the software renderer's fast path on, what
// it can is handed to the SoftwareBlitter (textures are then kept in the target's format, opaque
// ones drawn without blending); everything else goes through SDL, after the blitter's waiting run.

#include "platform/render/painter.h"

namespace hk {

class DamageGrid;
class FontCache;
class SoftwareBlitter;

class SdlPainter final : public Painter {
public:
    /// `renderer` may be null (nothing is then drawn).
    SdlPainter(SDL_Renderer* renderer, FontCache& fonts, SoftwareBlitter& blitter);

    void SetFastPath(bool on) { _fast = on; }
    bool fastPath() const { return _fast; }
    /// This frame's changed cells (fast path only), or null to draw everything: what SDL would
    /// draw only into cells that did not change is left as the window has it.
    void SetDamage(DamageGrid* grid) { _damage = grid; }

    /// A frame into `viewport` inside an output of `outputSize` pixels: the letterbox bars
    /// black, the view `background` (in the fast path the blitter fills it, see there), and
    /// drawing clipped to the view.
    void BeginFrame(const Rect& viewport, Vec2 outputSize, Color background);
    /// Draws what waits and lifts the clip.
    void EndFrame();

    void DrawQuad(const Texture* texture, const Rect& source, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                  Color color) override;
    void FillRect(const Rect& output, Color color) override;
    void DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                       std::span<const int> indices) override;
    void DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) override;
    void DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color, float degrees,
                      Vec2 pivot) override;
    void DrawLine(Vec2 a, Vec2 b, Color color) override;

private:
    // False when SDL's draw over `box` would only repeat what the window shows.
    bool Due(const SDL_Rect& box);

    SDL_Renderer* _renderer;
    FontCache& _fonts;
    SoftwareBlitter& _blitter;
    bool _fast = false;
    DamageGrid* _damage = nullptr;
    Rect _viewport;  // the last frame's; empty before the first
};

}  // namespace hk
