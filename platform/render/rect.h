#pragma once
// An axis-aligned rectangle: minimum corner and size.

namespace hk {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    /// Edges included on the minimum side, excluded on the maximum side.
    constexpr bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace hk
