#pragma once
// An RGBA colour with float channels in 0..1.

#include <cstdint>

namespace hk {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// From 8-bit channels.
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    /// The same RGB with alpha `alpha`.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

/// Channel clamped to 0..1 and scaled to a byte, rounded.
constexpr uint8_t ColorByte(float channel) {
    const float c = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

/// Linear blend from `a` (t = 0) to `b` (t = 1).
constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace hk
