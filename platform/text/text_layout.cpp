/*
 * Places glyphs in two passes. Flow first walks the runs with a pen, giving each glyph an x from
 * the line's start and recording the lines; line breaks and wrapping both end a line through
 * EndLine. Align then measures the block and shifts each line into the rectangle. Between the
 * passes a glyph's y holds its font ascent, not a position, so Align must run exactly once per
 * Build.
 */
#include "platform/text/text_layout.h"

#include "platform/text/font_cache.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace hk {

// The pen moves along the current line; a line is as tall as its largest size, and a line with
// no text yet takes the size of what ends it.
class TextLayout::Flow {
public:
    Flow(TextLayout& layout, float pixelSize, float width, FontCache& fonts, bool wrap)
        : _glyphs(layout._glyphs), _lines(layout._lines), _fonts(fonts), _pixelSize(pixelSize), _width(width),
          _wrap(wrap) {
        StartLine(SizeFor(1));
    }

    void Run(const RichTextRun& run) {
        switch (run.kind) {
            case RichTextRun::Kind::LineBreak:
                if (!_lineHasText) Grow(SizeFor(run.sizeScale));
                EndLine(SizeFor(run.sizeScale));
                break;
            case RichTextRun::Kind::Position:
                // A jump may go left, so the furthest pen position is saved first. At width 200,
                // 50% puts the pen at 100.
                _line.width = std::max(_line.width, _pen);
                _pen = run.position * _width;
                break;
            case RichTextRun::Kind::Text: Text(run); break;
        }
    }

    // The last line is added even when empty: no runs give one line, and text ending in a break
    // gives an empty line after it.
    void Finish() { EndLine(SizeFor(1)); }

private:
    // Rounded to whole pixels and at least 1: 20 at 75% gives 15, and a scale of 0 still gives 1.
    int SizeFor(float scale) const { return std::max(1, static_cast<int>(std::lround(_pixelSize * scale))); }

    void StartLine(int size) {
        _line = Line{};
        _line.first = _glyphs.size();
        _line.height = static_cast<float>(_fonts.LineSkip(size));
        _line.ascent = _fonts.Ascent(size);
        _lineHasText = false;
        _pen = 0;
    }

    void Grow(int size) {
        const float skip = static_cast<float>(_fonts.LineSkip(size));
        const int ascent = _fonts.Ascent(size);
        // The first text replaces the height set by StartLine instead of taking the larger, so a
        // line of small text can be lower than the label's normal line.
        if (!_lineHasText) {
            _line.height = skip;
            _line.ascent = ascent;
            _lineHasText = true;
        } else {
            _line.height = std::max(_line.height, skip);
            _line.ascent = std::max(_line.ascent, ascent);
        }
    }

    void EndLine(int nextSize) {
        _line.width = std::max(_line.width, _pen);
        _lines.push_back(_line);
        StartLine(nextSize);
    }

    void Text(const RichTextRun& run) {
        const int size = SizeFor(run.sizeScale);
        Grow(size);
        // DecodeUtf8 moves `i` on by at least one byte, so the loop ends on malformed text too.
        for (size_t i = 0; i < run.text.size();) {
            const char32_t cp = DecodeUtf8(run.text, i);
            // The reference survives the calls below: they ask for the same size, which is already
            // open, so the cache has no reason to clear.
            const Glyph& g = _fonts.GetGlyph(size, cp);
            // A space may hang over the edge without wrapping. `_wrapAt` can be left over from an
            // earlier line, and comparing it with the line's first glyph rules that out; it also
            // keeps a word with no space before it whole.
            if (_wrap && cp != U' ' && _pen + static_cast<float>(g.advance) > _width && _wrapAt > _line.first)
                WrapAfterLastSpace(size);
            if (cp == U' ') _wrapWidth = _pen;
            PlacedGlyph pg;
            pg.codepoint = cp;
            pg.pixelSize = size;
            pg.x = _pen;
            pg.y = static_cast<float>(_fonts.Ascent(size));  // ascent for now; Align makes it the top
            if (run.color) {
                pg.color = *run.color;
                pg.tagColored = true;
            }
            _glyphs.push_back(pg);
            _pen += static_cast<float>(g.advance);
            if (cp == U' ') {
                _wrapAt = _glyphs.size();
                _wrapPen = _pen;
            }
        }
    }

    // The words after the line's last space move down to a line of their own.
    void WrapAfterLastSpace(int size) {
        // With advances of 10 and width 45, "ab cd" wraps at 'd': the pen is 40, `_wrapPen` 30 and
        // `_wrapWidth` 20. The first line ends 20 wide, 'c' moves from x 30 to 0, and the pen goes
        // on at 10.
        const float carried = _pen - _wrapPen;
        _pen = _wrapWidth;
        const size_t from = _wrapAt;
        EndLine(size);
        // EndLine started the new line after the last glyph, but the carried glyphs are already
        // stored and belong to it.
        _line.first = from;
        Grow(size);
        for (size_t k = from; k < _glyphs.size(); ++k) _glyphs[k].x -= _wrapPen;
        _pen = carried;
    }

    std::vector<PlacedGlyph>& _glyphs;
    std::vector<Line>& _lines;
    FontCache& _fonts;
    float _pixelSize;
    float _width;
    bool _wrap;
    float _pen = 0;
    Line _line;
    bool _lineHasText = false;
    // The last place on this line where it may wrap: the first glyph after a space, the pen
    // there, and the pen before the space (the line's width if it wraps there).
    size_t _wrapAt = 0;
    float _wrapPen = 0;
    float _wrapWidth = 0;
};

void TextLayout::Build(const std::vector<RichTextRun>& runs, float pixelSize, float width, float height,
                       TextAlignment align, TextVerticalAlignment valign, FontCache& fonts, bool wrap) {
    _glyphs.clear();
    _lines.clear();
    Flow flow(*this, pixelSize, width, fonts, wrap);
    for (const RichTextRun& run : runs) flow.Run(run);
    flow.Finish();
    Align(width, height, align, valign);
}

void TextLayout::Align(float width, float height, TextAlignment align, TextVerticalAlignment valign) {
    _width = 0;
    _height = 0;
    for (const Line& l : _lines) {
        _width = std::max(_width, l.width);
        _height += l.height;
    }
    const float alignFactor = align == TextAlignment::Left ? 0.0f : (align == TextAlignment::Center ? 0.5f : 1.0f);
    const float valignFactor =
        valign == TextVerticalAlignment::Top ? 0.0f : (valign == TextVerticalAlignment::Middle ? 0.5f : 1.0f);
    // Negative when the text is taller than the rectangle: 60 in 40, centred, starts at -10 and
    // sticks out equally at both ends.
    float top = (height - _height) * valignFactor;
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line& l = _lines[li];
        const size_t end = li + 1 < _lines.size() ? _lines[li + 1].first : _glyphs.size();
        // Whole-pixel offsets; `top` keeps its fraction, so rounding does not add up from line to
        // line.
        const float dx = std::floor((width - l.width) * alignFactor);
        const float baseline = std::floor(top) + static_cast<float>(l.ascent);
        for (size_t gi = l.first; gi < end; ++gi) {
            _glyphs[gi].x += dx;
            // Sizes on one line share a baseline: with ascents 30 and 15 in a line starting at 0,
            // the tops are 0 and 15.
            _glyphs[gi].y = baseline - _glyphs[gi].y;
        }
        top += l.height;
    }
}

}  // namespace hk
