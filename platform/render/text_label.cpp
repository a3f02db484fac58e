/*
 * Turns a label's text into placed glyphs and paints them. The text is parsed into runs and the
 * runs are built into a layout, each step cached behind its own flag. Draw works out the output
 * rectangle for a world label and hands it to DrawInRect, which asks Layout for the glyphs.
 */
#include "platform/render/text_label.h"

#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>

namespace hk {

void TextLabel::AssignText(std::string_view text) {
    // Setting the same text again keeps both caches, so it costs one comparison.
    if (text == _text) return;
    _text.assign(text);
    _parsed = false;
    _layoutValid = false;
}

void TextLabel::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _parsed = false;
    _layoutValid = false;
}

const TextLayout& TextLabel::Layout(FontCache& fonts, float ppu, Vec2 rectPx) {
    if (!_parsed) {
        RichText::Parse(_text, _runs);
        _parsed = true;
    }
    // Only the rectangle's size counts, not its place: glyph positions are relative to its corner,
    // so a moving label keeps its layout.
    if (!_layoutValid || ppu != _ppu || rectPx != _builtRect) {
        _layout.Build(_runs, _fontSize * ppu, rectPx.x, rectPx.y, _align, _valign, fonts, _wordWrap);
        _ppu = ppu;
        _builtRect = rectPx;
        _layoutValid = true;
    }
    return _layout;
}

void TextLabel::DrawInRect(RenderService& service, const Rect& rect, float ppu, float degrees) {
    if (_color.a <= 0 || _fontSize * ppu < 1 || _text.empty()) return;
    const TextLayout& layout = Layout(service.fonts(), ppu, {rect.w, rect.h});
    const Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    Painter& painter = service.painter();
    if (_outlineColor.a > 0) {
        // The glyph stamped round its own outline, under it; it fades with the text.
        const Color c = _outlineColor * Color{1, 1, 1, _color.a};
        // All rims go down before any glyph, or a rim would cover its neighbour's letter. The
        // radius grows with the glyph: 36 pixels give 1.5, rounded to 2, and 10 pixels are raised
        // to 1.
        for (const PlacedGlyph& g : layout.glyphs()) {
            const int r = std::max(1, static_cast<int>(std::lround(g.pixelSize / 24.0f)));
            painter.DrawGlyphRim(g.codepoint, g.pixelSize, r, {rect.x + g.x, rect.y + g.y}, c, degrees, centre);
        }
    }
    for (const PlacedGlyph& g : layout.glyphs()) {
        const Color c = g.tagColored ? g.color * Color{1, 1, 1, _color.a} : _color;
        painter.DrawGlyph(g.codepoint, g.pixelSize, {rect.x + g.x, rect.y + g.y}, c, degrees, centre);
    }
}

void TextLabel::Draw(RenderService& service, const Camera& camera) {
    const Vec3 scale = transform().lossyScale();
    const float ppu = service.PixelsPerUnit(camera);
    const Vec2 sizePx{_rectSize.x * std::fabs(scale.x) * ppu, _rectSize.y * std::fabs(scale.y) * ppu};
    const Vec2 at = service.WorldToOutput(camera, transform().position());
    // Output y runs down but the pivot counts from the bottom. Pivot (0.5, 0), size 200 by 50 and
    // position (300, 400) give a corner at (200, 350).
    const Rect r{at.x - _pivot.x * sizePx.x, at.y - (1 - _pivot.y) * sizePx.y, sizePx.x, sizePx.y};
    DrawInRect(service, r, ppu * std::fabs(scale.y));
}

}  // namespace hk
