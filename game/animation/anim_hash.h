#pragma once
// The name-to-id hash of animations: FNV-1a, 32 bits, over the name's UTF-8 bytes.
// Ids stored in level data were made by this function, so it must never change.

#include <cstdint>
#include <string_view>

namespace hk {

/// The animation id of `name`: its FNV-1a 32-bit hash, read as a signed int (bit for bit).
/// Usable in constant expressions, e.g. `constexpr int ANIM_ID_DEATH = AnimHash("death");`.
constexpr int AnimHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

}  // namespace hk
