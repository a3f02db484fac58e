#pragma once
// A rich-text label (tags: see RichText), in the world or, under a canvas, in the UI.
// In the world its rectangle is `rectSize` world units around its pivot and its font size
// is in world units; both scale with the transform (its y scale sizes the font). World
// labels are not rotated or mirrored. Under a canvas the rectangle comes from the UI
// layout and sizes are in canvas units.

#include "platform/core/math.h"
#include "platform/core/color.h"
#include "platform/render/rect.h"
#include "platform/render/renderer.h"
#include "platform/text/rich_text.h"
#include "platform/text/text_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace hk {

class TypeRegistry;

class TextLabel : public Renderer {
public:
    /// Level data: _text, _color, _fontSize, _alignment, _verticalAlignment, _wordWrap, _rectSize, _pivot,
    /// _outlineColor (drawn round every glyph when not transparent, so the text reads on any backdrop)
    /// and the Renderer fields.
    static void RegisterType(TypeRegistry& r);

    TextLabel() = default;
    explicit TextLabel(std::string text) : _text(std::move(text)) {}

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    /// The same, copied into the label's own string (no allocation once it is long enough).
    void AssignText(std::string_view text);
    /// The label's colour; tag colours override it for their span. Alpha multiplies every span.
    const Color& color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    /// Sets the RGB and keeps the current alpha.
    void SetColorKeepAlpha(Color c) { _color = c.WithAlpha(_color.a); }
    float alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    void SetOutlineColor(Color c) { _outlineColor = c; }
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment alignment() const { return _align; }
    void SetAlignment(TextAlignment a) { _align = a; }
    TextVerticalAlignment verticalAlignment() const { return _valign; }
    void SetVerticalAlignment(TextVerticalAlignment a) { _valign = a; }
    /// Long lines wrap at spaces to the rectangle's width.
    bool wordWrap() const { return _wordWrap; }
    void SetWordWrap(bool wrap) {
        _wordWrap = wrap;
        _layoutValid = false;
    }
    /// World rectangle size in units, and the point of it at the object's position (0..1, bottom-left).
    Vec2 rectSize() const { return _rectSize; }
    void SetRectSize(Vec2 size) { _rectSize = size; }
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 pivot) { _pivot = pivot; }

    const std::vector<RichTextRun>& runs() const { return _runs; }
    /// Lays the text out in `rect` (output pixels) at `pixelsPerUnit` and draws it, turned by
    /// `degrees` (counter-clockwise) about the rectangle's centre.
    void DrawInRect(RenderService& service, const Rect& rect, float pixelsPerUnit, float degrees = 0);
    /// The layout of the last draw (or of a Layout call).
    const TextLayout& Layout(FontCache& fonts, float pixelsPerUnit, Vec2 rectPixels);

    void Draw(RenderService& service, const Camera& camera) override;

private:
    std::string _text;
    std::vector<RichTextRun> _runs;
    bool _parsed = false;
    Color _color = Color::White();
    Color _outlineColor{0, 0, 0, 0};
    float _fontSize = 36;
    float _ppu = 0;  // what the cached layout was built for
    Vec2 _builtRect{-1, -1};
    bool _layoutValid = false;
    TextAlignment _align = TextAlignment::Left;
    TextVerticalAlignment _valign = TextVerticalAlignment::Top;
    bool _wordWrap = false;
    Vec2 _rectSize{4, 1};
    Vec2 _pivot{0.5f, 0.5f};
    TextLayout _layout;
};

}  // namespace hk
