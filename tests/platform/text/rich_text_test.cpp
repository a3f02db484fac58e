/*
 * Checks how markup becomes a flat list of runs, how tags are stripped to plain text, and how
 * UTF-8 is decoded. The small builders make the expected runs, and a table of markup and results
 * goes through one parameterised test that compares whole lists. Separate tests cover reuse of the
 * output list and malformed bytes.
 */
#include "platform/text/rich_text.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

using Kind = RichTextRun::Kind;
constexpr Color kYellow{1, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

// No colour means that no colour tag applies, which differs from an explicit white. The size is a
// factor, so 1 stands for untagged text.
RichTextRun Text(std::string s, std::optional<Color> c = std::nullopt, float size = 1) {
    RichTextRun r;
    r.text = std::move(s);
    r.color = c;
    r.sizeScale = size;
    return r;
}
RichTextRun Break(float size = 1) {
    RichTextRun r;
    r.kind = Kind::LineBreak;
    r.sizeScale = size;
    return r;
}
RichTextRun Pos(float p) {
    RichTextRun r;
    r.kind = Kind::Position;
    r.position = p;
    return r;
}

struct ParseCase {
    const char* name;
    const char* markup;
    std::vector<RichTextRun> runs;
};

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, SplitsIntoRuns) {
    std::vector<RichTextRun> runs;
    RichText::Parse(GetParam().markup, runs);
    EXPECT_EQ(runs, GetParam().runs);
}

// Nested sizes multiply, so 50% inside 50% gives 0.25, while the innermost colour replaces the
// outer one until it closes. A break carries no colour even inside an open colour tag. Tags that
// are unknown or have bad values stay in the surrounding text as a single run, whereas an
// unmatched closer vanishes but still splits the text in two. The alpha digits 80 are hexadecimal,
// hence 128.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    ::testing::Values(
        ParseCase{"plain", "Lap: 2", {Text("Lap: 2")}},
        ParseCase{"closed_colour", "a<color=#FF0000>b</color>c", {Text("a"), Text("b", kRed), Text("c")}},
        ParseCase{"unclosed_colour_colours_the_rest",
                  "<color=#FFFF00>(2) 1:05<br>x",
                  {Text("(2) 1:05", kYellow), Break(), Text("x", kYellow)}},
        ParseCase{"nested_colours_stack",
                  "<color=#FF0000>a<color=#FFFF00>b</color>c</color>",
                  {Text("a", kRed), Text("b", kYellow), Text("c", kRed)}},
        ParseCase{"timer_label_in_play",
                  "<size=100%>1:05</size><pos=35%>Lap: 2 - Total: 3:10",
                  {Text("1:05"), Pos(0.35f), Text("Lap: 2 - Total: 3:10")}},
        ParseCase{"timer_label_on_completion",
                  "<size=70%>1:05</size><br><size=40%>Lap: 2",
                  {Text("1:05", std::nullopt, 0.7f), Break(), Text("Lap: 2", std::nullopt, 0.4f)}},
        ParseCase{"sizes_multiply_when_nested", "<size=50%><size=50%>s", {Text("s", std::nullopt, 0.25f)}},
        ParseCase{"newline_breaks", "{0}\n${1}", {Text("{0}"), Break(), Text("${1}")}},
        ParseCase{"unknown_tag_is_text", "<b>bold</b>", {Text("<b>bold</b>")}},
        ParseCase{"malformed_values_are_text",
                  "<color=red>x<size=big>y<pos=10>",
                  {Text("<color=red>x<size=big>y<pos=10>")}},
        ParseCase{"non_finite_values_are_text", "<size=inf%>x<pos=nan%>",
                  {Text("<size=inf%>x<pos=nan%>")}},
        ParseCase{"lone_brackets_are_text", "a < b > c <", {Text("a < b > c <")}},
        ParseCase{"unmatched_closer_is_dropped", "a</color></size>b", {Text("a"), Text("b")}},
        ParseCase{"tag_names_ignore_case", "<BR><Color=#ff0000>r", {Break(), Text("r", kRed)}},
        ParseCase{"alpha_in_colour", "<color=#FF000080>h", {Text("h", Color::FromBytes(255, 0, 0, 128))}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, NothingOpenInOneParseCarriesIntoTheNext) {
    std::vector<RichTextRun> runs;
    // Both tags are left open on purpose, and the same vector is passed twice: the second parse
    // must replace its contents and start with no colour and a size of 1.
    RichText::Parse("<color=#FF0000><size=50%>a", runs);
    RichText::Parse("b", runs);
    EXPECT_EQ(runs, std::vector<RichTextRun>{Text("b")});
}

// Both kinds of break come out as a newline, while a position tag leaves nothing behind, not even
// a space.
TEST(RichText, StripTagsKeepsTextAndBreaks) {
    EXPECT_EQ(RichText::StripTags("<color=#FFFF00>(1) <size=70%>0:07</size><br><pos=35%>Lap"), "(1) 0:07\nLap");
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF\xE4\xB8";
    std::vector<char32_t> cps;
    // The loop has no step of its own because DecodeUtf8 moves i forward, and it must do so on bad
    // bytes too or the loop would not end. The lone FF gives one replacement character, and the
    // cut-off E4 B8 gives two, one for each byte.
    for (size_t i = 0; i < s.size();) cps.push_back(DecodeUtf8(s, i));
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'\u00E9', U'\u4E2D', U'\U0001F600', 0xFFFD, 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace hk::test
