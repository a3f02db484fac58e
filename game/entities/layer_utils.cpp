/*
 * Function-local statics put off each lookup until the first call and keep its result, so later
 * changes to the layer names go unnoticed.
 */
#include "game/entities/layer_utils.h"

#include "platform/physics/layers.h"

namespace hk {

uint32_t LayerUtils::DEFAULT_MASK() {
    static const uint32_t mask = Layers::Mask("Default");
    return mask;
}

uint32_t LayerUtils::PLAYER_MASK() {
    static const uint32_t mask = Layers::Mask("Player");
    return mask;
}

uint32_t LayerUtils::ENEMY_MASK() {
    static const uint32_t mask = Layers::Mask("Enemy");
    return mask;
}

}  // namespace hk
