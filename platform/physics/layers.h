#pragma once
// The 32 named physics layers and the matrix of which layers collide.
// Level data names the layers and fills the matrix; layer 0 is always "Default".
// Every pair collides until the matrix says otherwise.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace hk {

class Layers {
public:
    static constexpr int kCount = 32;

    /// Layer number of `name`, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// Name of `layer` (empty when unnamed or out of range).
    static const std::string& LayerToName(int layer);
    /// Names `layer` (0..31); an empty name clears it. Layer 0 cannot be renamed.
    static void SetName(int layer, std::string name);

    /// One-bit mask of the named layer; 0 (with a warning) for an unknown name.
    static uint32_t Mask(std::string_view name);
    /// Union of the named layers' bits.
    static uint32_t Mask(std::initializer_list<std::string_view> names);

    /// Sets whether layers `a` and `b` collide (symmetric).
    static void SetCollision(int a, int b, bool collide);
    static bool Collides(int a, int b);
    /// Bits of every layer that `layer` collides with.
    static uint32_t CollisionMask(int layer);

    /// Back to the start: only "Default" named, every pair colliding.
    static void Reset();
    /// Bumped on every matrix change, so the world knows to re-filter.
    static uint64_t revision();
};

}  // namespace hk
