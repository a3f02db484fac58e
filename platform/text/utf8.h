#pragma once
// UTF-8 decoding for text layout.

#include <string_view>

namespace hk {

/// Decodes the code point at `pos` and advances `pos` past it. Malformed or truncated
/// sequences yield U+FFFD and advance by one byte, so any byte string decodes.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

}  // namespace hk
