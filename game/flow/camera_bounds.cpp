/*
 * Supplies a level's camera area, keeping a collider set in level data and otherwise looking for
 * one on its own object, which may leave it unset.
 */
#include "game/flow/camera_bounds.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/composite_collider.h"

namespace hk {

void CameraBounds::RegisterType(TypeRegistry& r) {
    r.Component<CameraBounds>("CameraBounds").Field("_bounds", &CameraBounds::_bounds);
}

void CameraBounds::OnStart() {
    if (!_bounds) _bounds = Ref<CompositeCollider>(gameObject().GetComponent<CompositeCollider>());
}

}  // namespace hk
