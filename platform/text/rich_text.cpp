/*
 * Turns label markup into a flat list of runs. Parse walks the string once, handing each possible
 * tag to Parser::Apply and collecting other characters as pending text. Apply either carries the
 * tag out on the colour and size stacks or refuses it, and a refused tag is copied as text.
 * StripTags runs the same parse and joins the text again, so both agree on what counts as a tag.
 */
#include "platform/text/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace hk {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<int> HexByte(std::string_view two) {
    int v = 0;
    auto [p, ec] = std::from_chars(two.data(), two.data() + two.size(), v, 16);
    if (ec != std::errc() || p != two.data() + two.size()) return std::nullopt;
    return v;
}

std::optional<Color> ParseHexColor(std::string_view v) {
    if (v.empty() || v[0] != '#') return std::nullopt;
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    // Six digits leave alpha at 255: "#FF8000" gives 255, 128, 0, 255.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size() / 2; ++i) {
        auto b = HexByte(v.substr(i * 2, 2));
        if (!b) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(*b);
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Turns a percentage into a fraction: "150%" gives 1.5. The number must fill the whole text before
// the sign, so "50x%" is refused.
std::optional<float> ParsePercent(std::string_view v) {
    if (v.size() < 2 || v.back() != '%') return std::nullopt;
    v.remove_suffix(1);
    float f = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // from_chars reads "inf" and "nan" too; they are malformed here like any other bad value.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f) || f < 0) return std::nullopt;
    return f / 100.0f;
}

// Text gathers in `pending` until a tag or line break ends it; Flush then makes it a run with the
// colour and scale on top of the stacks. Apply therefore flushes before it changes a stack, or
// text already read would take on the new look.
struct Parser {
    std::vector<RichTextRun>& out;
    std::vector<Color>& colors;
    std::vector<float>& sizes;
    std::string pending;

    float scale() const { return sizes.empty() ? 1.0f : sizes.back(); }

    void Flush() {
        // Tags side by side have nothing pending between them and so make no empty run.
        if (pending.empty()) return;
        RichTextRun r;
        r.text = std::move(pending);
        if (!colors.empty()) r.color = colors.back();
        r.sizeScale = scale();
        out.push_back(std::move(r));
        // A moved-from string has unspecified contents, so it is emptied explicitly.
        pending.clear();
    }
    void Break() {
        Flush();
        RichTextRun r;
        r.kind = RichTextRun::Kind::LineBreak;
        // The layout takes the height of an otherwise empty line from this scale.
        r.sizeScale = scale();
        out.push_back(r);
    }

    // Applies a tag body (between the brackets); false if it is not one of ours.
    bool Apply(std::string_view body) {
        const size_t eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;
        if (!hasValue && EqualsNoCase(name, "br")) {
            Break();
        } else if (!hasValue && EqualsNoCase(name, "/color")) {
            Flush();
            // With no colour open the tag still counts as applied, which keeps it out of the text.
            if (!colors.empty()) colors.pop_back();
        } else if (!hasValue && EqualsNoCase(name, "/size")) {
            Flush();
            if (!sizes.empty()) sizes.pop_back();
        } else if (hasValue && EqualsNoCase(name, "color")) {
            auto c = ParseHexColor(value);
            // Refusing before Flush leaves the parser untouched, so Parse can go on as if no tag
            // had been there.
            if (!c) return false;
            Flush();
            colors.push_back(*c);
        } else if (hasValue && EqualsNoCase(name, "size")) {
            auto p = ParsePercent(value);
            // Nested sizes multiply, so the product can overflow to infinity even when each value
            // is finite.
            if (!p || !std::isfinite(scale() * *p)) return false;
            Flush();
            // Each entry is the full product: 50% inside 200% pushes 2.0 * 0.5 = 1.0, and closing
            // it uncovers 2.0 again.
            sizes.push_back(scale() * *p);
        } else if (hasValue && EqualsNoCase(name, "pos")) {
            auto p = ParsePercent(value);
            if (!p) return false;
            Flush();
            RichTextRun r;
            r.kind = RichTextRun::Kind::Position;
            r.position = *p;
            out.push_back(r);
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

void RichText::Parse(std::string_view s, std::vector<RichTextRun>& out) {
    out.clear();
    // The tag stacks keep their capacity between calls: labels are parsed again whenever their
    // text changes, which for the timer is every frame.
    thread_local std::vector<Color> colors;
    thread_local std::vector<float> sizes;
    // Tags left open by the previous call must not affect this text.
    colors.clear();
    sizes.clear();
    Parser p{out, colors, sizes, {}};
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            p.Break();
            ++i;
            continue;
        }
        if (c == '<') {
            const size_t close = s.find('>', i + 1);
            const size_t nextOpen = s.find('<', i + 1);
            // Another '<' before the next '>' means this one opens no tag: in "a < b<br>" the
            // first is copied and the second is tried.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close) &&
                p.Apply(s.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // Dropping '\r' makes "\r\n" a single break.
        if (c != '\r') p.pending.push_back(c);
        ++i;
    }
    p.Flush();
}

std::string RichText::StripTags(std::string_view markup) {
    std::vector<RichTextRun> runs;
    Parse(markup, runs);
    std::string s;
    for (const auto& r : runs) {
        // Position runs add nothing, so "a<pos=50%>b" becomes "ab".
        if (r.kind == RichTextRun::Kind::Text) s += r.text;
        else if (r.kind == RichTextRun::Kind::LineBreak) s += '\n';
    }
    return s;
}

}  // namespace hk
