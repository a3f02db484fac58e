#pragma once
// Rich-text markup of labels, parsed into runs.
//
// Tags: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color> (nested colours stack; an
// unclosed colour colours the rest), <size=N%> ... </size> (relative to the label's font
// size; nests too), <pos=N%> (continue at N % of the label's width on the same line),
// <br>. A "\n" is a line break as well. Tag names are case-insensitive. Anything else in
// angle brackets, including a malformed value, is shown as text; an unmatched closing
// tag is dropped.

#include "platform/core/color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct RichTextRun {
    enum class Kind { Text, LineBreak, Position };
    Kind kind = Kind::Text;
    std::string text;             // Text runs only, UTF-8
    std::optional<Color> color;   // from a colour tag; empty means the label's colour
    float sizeScale = 1;          // product of the open size tags
    float position = 0;           // Position runs: fraction 0..1 of the label's width
    bool operator==(const RichTextRun&) const = default;
};

struct RichText {
    /// Splits `markup` into runs; `out` is cleared first. Never fails.
    static void Parse(std::string_view markup, std::vector<RichTextRun>& out);
    /// The text without any recognised tag (line breaks as "\n").
    static std::string StripTags(std::string_view markup);
};

}  // namespace hk
