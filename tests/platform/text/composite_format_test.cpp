/*
 * Checks that templates with numbered places are filled with typed arguments, using tables of
 * template, arguments and expected text. Valid templates run as one parameterized test per row;
 * invalid ones share a loop that also checks the error text. A failed call still returns a usable
 * text, the template itself, with ok set to false.
 */
#include "platform/text/composite_format.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// args are matched by index and not by order of use, so a template may skip one or leave some
// unused.
struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

class Filled : public ::testing::TestWithParam<Case> {};

TEST_P(Filled, GivesTheText) {
    const Case& c = GetParam();
    const FormatResult r = FormatComposite(c.format, c.args);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.text, c.expected) << c.format;
}

// Rounding works on the shortest decimal form: the double nearest to 1.005 lies slightly below it,
// so rounding its exact value would give 1.00 where the table expects 1.01. Rounding also carries,
// so 59.9996 at three places becomes 60.000, and -0.04 at one place loses its sign and gives 0.0.
INSTANTIATE_TEST_SUITE_P(
    Templates, Filled,
    ::testing::Values(
        // Default forms.
        Case{"{0}", {int64_t{42}}, "42"}, Case{"{0}", {100.0f}, "100"}, Case{"{0}", {12.5f}, "12.5"},
        Case{"{0}", {2.5f}, "2.5"}, Case{"{0}", {0.1f}, "0.1"}, Case{"{0}", {-3.75}, "-3.75"},
        Case{"{0}", {std::string("Lap")}, "Lap"}, Case{"{0}/{1}", {int64_t{3}, int64_t{10}}, "3/10"},
        // Timer forms.
        Case{"{0}:{1:00.000}", {int64_t{1}, 5.3f}, "1:05.300"}, Case{"{1:00.000}", {int64_t{0}, 65.3f}, "65.300"},
        Case{"{0:00.000}", {59.9996f}, "60.000"}, Case{"{0:00.000}", {0.0f}, "00.000"},
        Case{"{0}:{1:D2}", {int64_t{3}, int64_t{7}}, "3:07"}, Case{"{0:D2}", {int64_t{123}}, "123"},
        Case{"{0:D3}", {int64_t{-5}}, "-005"},
        // Rounding half away from zero on the shortest decimal form.
        Case{"{0:0}", {2.5f}, "3"}, Case{"{0:0}", {-2.5f}, "-3"}, Case{"{0:0.00}", {1.005}, "1.01"},
        Case{"{0:0.0}", {0.25f}, "0.3"}, Case{"{0:0.0}", {-0.04f}, "0.0"},
        // Custom places.
        Case{"{0:#.##}", {5.0f}, "5"}, Case{"{0:#.##}", {5.126f}, "5.13"}, Case{"{0:0.0#}", {5.1f}, "5.1"},
        Case{"{0:#,##0}", {int64_t{1234567}}, "1,234,567"}, Case{"{0:0%}", {0.25f}, "25%"},
        Case{"{0:00}", {int64_t{123}}, "123"}, Case{"{0:'#'0}", {int64_t{7}}, "#7"},
        Case{"{0:+0;-0;zero}", {int64_t{0}}, "zero"}, Case{"{0:+0;(0)}", {int64_t{-4}}, "(4)"},
        // Standard forms.
        Case{"{0:F1}", {2.25f}, "2.3"}, Case{"{0:F}", {int64_t{3}}, "3.00"}, Case{"{0:N0}", {1234.5}, "1,235"},
        Case{"{0:X}", {int64_t{255}}, "FF"},
        // Literal text, braces, alignment, extra arguments.
        Case{"+${0}", {int64_t{50}}, "+$50"}, Case{"{0}\n${1}", {std::string("Sword"), int64_t{30}}, "Sword\n$30"},
        Case{"<color=#00FF00>+{0} HP</color>", {int64_t{5}}, "<color=#00FF00>+5 HP</color>"},
        Case{"{{{0}}}", {int64_t{1}}, "{1}"}, Case{"[{0,4}|{1,-3}]", {int64_t{7}, std::string("a")}, "[   7|a  ]"},
        Case{"{0}", {int64_t{1}, int64_t{2}}, "1"}, Case{"no places", {}, "no places"},
        Case{"<size={0}%>{1}{2}</size>{3}",
             {int64_t{100}, std::string("1:05"), std::string(""), std::string("<pos=35%>Lap: 2 - Total: 3:10")},
             "<size=100%>1:05</size><pos=35%>Lap: 2 - Total: 3:10"}));

// Each row breaks one rule: an unclosed or stray brace, an index without an argument or not a
// number, a format for the wrong type, a missing width. The error must contain the given fragment,
// so rewording a message can fail this test.
TEST(CompositeFormat, InvalidTemplatesReportWhereAndKeepTheRawText) {
    const struct {
        const char* format;
        std::vector<FormatArg> args;
        const char* mention;
    } cases[] = {
        {"{0", {int64_t{1}}, "not closed"},        {"{1}", {int64_t{1}}, "argument 1 is missing"},
        {"a}b", {}, "'}'"},                        {"{x}", {int64_t{1}}, "argument number"},
        {"{0:D2}", {2.5f}, "does not apply"},      {"{0,}", {int64_t{1}}, "alignment"},
    };
    for (const auto& c : cases) {
        const FormatResult r = FormatComposite(c.format, c.args);
        EXPECT_FALSE(r.ok) << c.format;
        EXPECT_EQ(r.text, c.format) << "the raw text is shown";
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << c.format << ": " << r.error;
    }
}

// Plain int, unsigned, float and literal arguments are accepted without the explicit int64_t or
// std::string the tables use.
TEST(CompositeFormat, VariadicHelperTakesNativeTypes) {
    EXPECT_EQ(Format("{0}/{1} {2}", 3, 10u, "hp").text, "3/10 hp");
    EXPECT_EQ(Format("{0:00.000}", 65.3f).text, "65.300");
}

}  // namespace
}  // namespace hk
