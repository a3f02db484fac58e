#include "platform/text/text_layout.h"

#include "platform/text/font_cache.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace hk {

void TextLayout::Build(const std::vector<RichTextRun>& runs, float pixelSize, float width, float height,
                       TextAlignment align, TextVerticalAlignment valign, FontCache& fonts, bool wrap) {
    _glyphs.clear();
    _lines.clear();
    const auto sizeFor = [&](float scale) { return std::max(1, static_cast<int>(std::lround(pixelSize * scale))); };
    const int baseSize = sizeFor(1);

    float pen = 0;
    Line line;
    line.height = static_cast<float>(fonts.LineSkip(baseSize));
    line.ascent = fonts.Ascent(baseSize);
    bool lineHasText = false;
    const auto grow = [&](int size) {
        const float skip = static_cast<float>(fonts.LineSkip(size));
        const int ascent = fonts.Ascent(size);
        if (!lineHasText) {
            line.height = skip;
            line.ascent = ascent;
            lineHasText = true;
        } else {
            line.height = std::max(line.height, skip);
            line.ascent = std::max(line.ascent, ascent);
        }
    };
    const auto endLine = [&](int nextSize) {
        line.width = std::max(line.width, pen);
        _lines.push_back(line);
        line = Line{};
        line.first = _glyphs.size();
        line.height = static_cast<float>(fonts.LineSkip(nextSize));
        line.ascent = fonts.Ascent(nextSize);
        lineHasText = false;
        pen = 0;
    };
    // The last place on this line where it may wrap: the first glyph after a space, the pen
    // there, and the pen before the space (the line's width if it wraps there).
    size_t wrapAt = 0;
    float wrapPen = 0;
    float wrapWidth = 0;

    for (const RichTextRun& run : runs) {
        switch (run.kind) {
            case RichTextRun::Kind::LineBreak:
                if (!lineHasText) grow(sizeFor(run.sizeScale));
                endLine(sizeFor(run.sizeScale));
                break;
            case RichTextRun::Kind::Position:
                line.width = std::max(line.width, pen);
                pen = run.position * width;
                break;
            case RichTextRun::Kind::Text: {
                const int size = sizeFor(run.sizeScale);
                grow(size);
                for (size_t i = 0; i < run.text.size();) {
                    const char32_t cp = DecodeUtf8(run.text, i);
                    const Glyph& g = fonts.GetGlyph(size, cp);
                    if (wrap && cp != U' ' && pen + static_cast<float>(g.advance) > width && wrapAt > line.first) {
                        // The words after the space move down to a line of their own.
                        const float carried = pen - wrapPen;
                        pen = wrapWidth;
                        const size_t from = wrapAt;
                        endLine(size);
                        line.first = from;
                        grow(size);
                        for (size_t k = from; k < _glyphs.size(); ++k) _glyphs[k].x -= wrapPen;
                        pen = carried;
                    }
                    if (cp == U' ') wrapWidth = pen;
                    PlacedGlyph pg;
                    pg.codepoint = cp;
                    pg.pixelSize = size;
                    pg.x = pen;
                    pg.y = static_cast<float>(fonts.Ascent(size));  // ascent for now; made absolute below
                    if (run.color) {
                        pg.color = *run.color;
                        pg.tagColored = true;
                    }
                    _glyphs.push_back(pg);
                    pen += static_cast<float>(g.advance);
                    if (cp == U' ') {
                        wrapAt = _glyphs.size();
                        wrapPen = pen;
                    }
                }
                break;
            }
        }
    }
    endLine(baseSize);

    _width = 0;
    _height = 0;
    for (const Line& l : _lines) {
        _width = std::max(_width, l.width);
        _height += l.height;
    }
    const float alignFactor = align == TextAlignment::Left ? 0.0f : (align == TextAlignment::Center ? 0.5f : 1.0f);
    const float valignFactor =
        valign == TextVerticalAlignment::Top ? 0.0f : (valign == TextVerticalAlignment::Middle ? 0.5f : 1.0f);
    float top = (height - _height) * valignFactor;
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line& l = _lines[li];
        const size_t end = li + 1 < _lines.size() ? _lines[li + 1].first : _glyphs.size();
        const float dx = std::floor((width - l.width) * alignFactor);
        const float baseline = std::floor(top) + static_cast<float>(l.ascent);
        for (size_t gi = l.first; gi < end; ++gi) {
            _glyphs[gi].x += dx;
            _glyphs[gi].y = baseline - _glyphs[gi].y;
        }
        top += l.height;
    }
}

}  // namespace hk
