#pragma once
// Places the glyphs of parsed rich text inside a label's rectangle, in pixels.
//
// Lines break at <br> and "\n", and, when wrapping, after the last space that keeps a word
// inside the width (a single word wider than the width stays whole). A line is as tall as the
// line skip of its largest size. Alignment moves each line as a whole, its width being the
// furthest pen position reached, <pos> jumps included; <pos> measures from the rectangle's
// left edge. No kerning is applied.

#include "platform/core/color.h"
#include "platform/text/rich_text.h"

#include <vector>

namespace hk {

class FontCache;

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

struct PlacedGlyph {
    char32_t codepoint = 0;
    int pixelSize = 0;
    float x = 0;          // left of the glyph's texture, pixels from the rectangle's left
    float y = 0;          // top of the glyph's texture, pixels down from the rectangle's top
    Color color;          // tag colour, or the base colour passed to Build
    bool tagColored = false;
};

class TextLayout {
public:
    /// Lays out `runs` at `pixelSize` (before <size> scaling) in a rectangle of
    /// `width` x `height` pixels. Reuses its storage.
    void Build(const std::vector<RichTextRun>& runs, float pixelSize, float width, float height,
               TextAlignment align, TextVerticalAlignment valign, FontCache& fonts, bool wrap = false);

    const std::vector<PlacedGlyph>& glyphs() const { return _glyphs; }
    int lineCount() const { return static_cast<int>(_lines.size()); }
    /// Widest line and total height, pixels.
    float width() const { return _width; }
    float height() const { return _height; }

private:
    struct Line {
        size_t first = 0;     // index of its first glyph
        float width = 0;
        float height = 0;
        int ascent = 0;
    };
    class Flow;  // puts the runs' glyphs on lines, breaking and wrapping them
    /// Measures the lines and moves each into place: aligned across, stacked down from the top
    /// as `valign` puts the block, every glyph's y made its top in the rectangle.
    void Align(float width, float height, TextAlignment align, TextVerticalAlignment valign);
    std::vector<PlacedGlyph> _glyphs;
    std::vector<Line> _lines;
    float _width = 0;
    float _height = 0;
};

}  // namespace hk
