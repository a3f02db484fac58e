#pragma once
// Layer masks for the entity casts, by the layer names the level data gives.

#include <cstdint>

namespace hk {

/// Class-wide masks; never instantiated. Each is read from the layer names once, on its first
/// use, so the level data must have named the layers by then; a name no layer has gives 0.
class LayerUtils {
public:
    LayerUtils() = delete;

    /// Only the bit of the layer named "Default".
    static uint32_t DEFAULT_MASK();
    /// Only the bit of the layer named "Player".
    static uint32_t PLAYER_MASK();
    /// Only the bit of the layer named "Enemy".
    static uint32_t ENEMY_MASK();
};

}  // namespace hk
