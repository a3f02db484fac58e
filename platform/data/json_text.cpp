/*
 * Scans text for nesting depth before handing it to nlohmann's parser, and turns both kinds of
 * failure into one line of error text. The scan keeps only a counter and string state and builds
 * no values. Numbers are narrowed to float separately, with a range check.
 */
#include "platform/data/json_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>

namespace hk {

namespace {

// Where nesting first goes past the limit, as 1-based line and column; false if it never does.
bool FindTooDeep(std::string_view text, size_t& line, size_t& column) {
    int depth = 0;
    bool inString = false, escaped = false;
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped character never ends the string: in "a\"[" the backslash sets the flag,
            // the quote clears it, and the bracket is still skipped as text.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '\n':
                ++line;
                lineStart = i + 1;
                break;
            case '[':
            case '{':
                // With a limit of 256, the 257th open bracket fails, and the position reported is
                // that bracket's own, its column counted in bytes.
                if (++depth > kMaxJsonDepth) {
                    column = i - lineStart + 1;
                    return true;
                }
                break;
            case ']':
            case '}': --depth; break;
            default: break;
        }
    }
    return false;
}

}  // namespace

bool JsonNestsTooDeep(std::string_view text) {
    size_t line = 0, column = 0;
    return FindTooDeep(text, line, column);
}

bool ParseJsonText(std::string_view text, std::string_view displayName, nlohmann::json& out, std::string& error) {
    size_t line = 0, column = 0;
    if (FindTooDeep(text, line, column)) {
        error = fmt::format("{}: invalid JSON: nested deeper than {} levels at line {}, column {}", displayName,
                            kMaxJsonDepth, line, column);
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of a double's range
        error = fmt::format("{}: invalid JSON: {}", displayName, e.what());
        return false;
    }
    return true;
}

bool JsonToFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // 1e39 is a finite double but beyond FLT_MAX (about 3.4e38), so it is refused here before the
    // narrowing cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace hk
