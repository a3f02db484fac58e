/*
 * Checks where laid-out glyphs land: line breaks, positions, sizes, alignment, tag colours and
 * wrapping. Markup is parsed into runs, a TextLayout is built from them, and its glyphs are
 * compared with advances, ascents and line skips taken from the same FontCache. The expected
 * numbers therefore follow whatever font is installed.
 */
#include "platform/text/font_cache.h"
#include "platform/text/rich_text.h"
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hk::test {
namespace {

// Measures with the real font, without a renderer.
class TextLayoutTest : public ::testing::Test {
protected:
    // The shared run list is overwritten by each call, and the member wrap is read at the time of
    // the call, so a test sets wrap before calling.
    TextLayout Lay(const char* markup, float px = 40, float width = 1000, float height = 200,
                   TextAlignment align = TextAlignment::Left) {
        RichText::Parse(markup, runs);
        TextLayout layout;
        layout.Build(runs, px, width, height, align, TextVerticalAlignment::Top, fonts, wrap);
        return layout;
    }
    bool wrap = false;
    // Treats each byte as one character, so it suits ASCII text alone.
    float Advance(const char* text, int px) {
        float w = 0;
        for (const char* c = text; *c; ++c) w += static_cast<float>(fonts.GetGlyph(px, static_cast<char32_t>(*c)).advance);
        return w;
    }
    FontCache fonts{nullptr};
    std::vector<RichTextRun> runs;
};

TEST_F(TextLayoutTest, FontIsInstalled) { ASSERT_TRUE(fonts.ok()); }

// The time takes glyphs 0 to 3, so glyph 4 is the "L". It starts at 35% of the 1000 pixel width,
// which is 350, wherever the time ended.
TEST_F(TextLayoutTest, PosContinuesAtAShareOfTheWidthOnTheSameLine) {
    const TextLayout l = Lay("<size=100%>1:05</size><pos=35%>Lap");
    ASSERT_EQ(l.glyphs().size(), 7u);
    EXPECT_EQ(l.lineCount(), 1);
    EXPECT_FLOAT_EQ(l.glyphs()[4].x, 350.0f);
    EXPECT_FLOAT_EQ(l.glyphs()[4].y, l.glyphs()[0].y);
}

TEST_F(TextLayoutTest, BreaksStartNewLinesAtTheLeft) {
    const TextLayout l = Lay("ab<br>c\nd");
    ASSERT_EQ(l.glyphs().size(), 4u);
    EXPECT_EQ(l.lineCount(), 3);
    const float skip = static_cast<float>(fonts.LineSkip(40));
    EXPECT_FLOAT_EQ(l.glyphs()[2].x, 0);
    EXPECT_FLOAT_EQ(l.glyphs()[2].y - l.glyphs()[0].y, skip);
    EXPECT_FLOAT_EQ(l.glyphs()[3].y - l.glyphs()[2].y, skip);
    EXPECT_FLOAT_EQ(l.height(), 3 * skip);
}

// At 40% of 40 pixels the second glyph is rasterised at 16.
TEST_F(TextLayoutTest, SizeTagScalesGlyphsAndAlignsBaselines) {
    const TextLayout l = Lay("A<size=40%>a");
    ASSERT_EQ(l.glyphs().size(), 2u);
    EXPECT_EQ(l.glyphs()[0].pixelSize, 40);
    EXPECT_EQ(l.glyphs()[1].pixelSize, 16);
    // Both glyph boxes start at their own ascent above the shared baseline.
    EXPECT_FLOAT_EQ(l.glyphs()[1].y - l.glyphs()[0].y, static_cast<float>(fonts.Ascent(40) - fonts.Ascent(16)));
    EXPECT_FLOAT_EQ(l.glyphs()[1].x, Advance("A", 40));
}

// Line starts are rounded down to whole pixels: if "ab" were 45 wide, the centred start would be
// 227.5 and the glyph would sit at 227.
TEST_F(TextLayoutTest, AlignmentMovesEachLine) {
    const float w = Advance("ab", 40);
    struct Case {
        TextAlignment align;
        float firstX;
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, std::floor((500 - w) / 2)}, {TextAlignment::Right, 500 - w}};
    for (const Case& c : cases) {
        const TextLayout l = Lay("ab", 40, 500, 100, c.align);
        EXPECT_FLOAT_EQ(l.glyphs()[0].x, std::floor(c.firstX)) << static_cast<int>(c.align);
    }
}

TEST_F(TextLayoutTest, TagColoursAreMarkedAndUnclosedColourCarriesOver) {
    const TextLayout l = Lay("a<color=#FFFF00>b<br>c");
    ASSERT_EQ(l.glyphs().size(), 3u);
    EXPECT_FALSE(l.glyphs()[0].tagColored);
    EXPECT_TRUE(l.glyphs()[1].tagColored);
    EXPECT_TRUE(l.glyphs()[2].tagColored);
    EXPECT_EQ(l.glyphs()[2].color, (Color{1, 1, 0, 1}));
}

// Nine bytes make three Chinese characters, and the space, "o" and "k" bring the count to six, so
// a character missing from the font still gets a glyph.
TEST_F(TextLayoutTest, TextWithoutGlyphsInTheFontStillLaysOut) {
    const TextLayout l = Lay("\xE7\xAC\xAC\xE4\xB8\x80\xE5\x85\xB3 ok");  // Chinese, then Latin
    EXPECT_EQ(l.glyphs().size(), 6u);
    EXPECT_GT(l.width(), 0);
}

TEST_F(TextLayoutTest, WrappingBreaksAfterTheLastSpaceThatFitsAndKeepsLongWordsWhole) {
    // Two pixels more than "one two " leaves no room for "three".
    const float width = Advance("one two ", 40) + 2;
    EXPECT_EQ(Lay("one two three", 40, width).lineCount(), 1) << "no wrapping unless asked";
    wrap = true;
    const TextLayout l = Lay("one two three", 40, width, 400, TextAlignment::Right);
    ASSERT_EQ(l.lineCount(), 2);
    EXPECT_LE(l.width(), width);
    // Spaces get glyphs too: "one two " fills 0 to 7, which makes 8 the "t" of "three" and 6 the
    // "o" that ends the first line.
    const PlacedGlyph& t = l.glyphs()[8];
    EXPECT_EQ(t.codepoint, U't');
    EXPECT_GT(t.y, l.glyphs()[0].y) << "\"three\" starts the second line";
    // Right-aligned lines end at the edge, the space they broke at not counted.
    EXPECT_FLOAT_EQ(l.glyphs()[6].x + Advance("o", 40), std::floor(width));
    EXPECT_FLOAT_EQ(t.x + Advance("three", 40), std::floor(width));

    // Wrapping is still on here. With no space to break at, the word runs past the width, which
    // holds just its first three letters.
    const TextLayout whole = Lay("unbreakable", 40, Advance("unb", 40));
    EXPECT_EQ(whole.lineCount(), 1) << "a word wider than the line stays on it";
    EXPECT_EQ(Lay("a b<br>c", 40, Advance("a b", 40)).lineCount(), 2) << "a break still breaks";
}

}  // namespace
}  // namespace hk::test
