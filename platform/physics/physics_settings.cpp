/*
 * Registers the physics settings as level data and applies loaded values to the layer table and,
 * when a world is given, to its gravity. Layers are named before the ignored pairs are read,
 * because pairs refer to them by name.
 */
#include "platform/physics/physics_settings.h"

#include "platform/data/type_registry.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

#include <fmt/format.h>

namespace hk {

void PhysicsSettings::RegisterType(TypeRegistry& r) {
    r.Record<LayerPair>("LayerPair").Field("_a", &LayerPair::_a).Field("_b", &LayerPair::_b);
    r.Record<PhysicsSettings>("PhysicsSettings")
        .Field("_gravity", &PhysicsSettings::_gravity)
        .Field("_layers", &PhysicsSettings::_layers)
        .Field("_ignoredPairs", &PhysicsSettings::_ignoredPairs);
}

bool PhysicsSettings::Apply(PhysicsWorld* world, std::string& error) const {
    // Checked before the reset, so a list that is too long changes nothing.
    if (_layers.size() > static_cast<size_t>(Layers::kCount)) {
        error = fmt::format("_layers: {} layers named, at most {}", _layers.size(), Layers::kCount);
        return false;
    }
    Layers::Reset();
    // Entry 0 is skipped because SetName refuses layer 0.
    for (size_t i = 1; i < _layers.size(); ++i) Layers::SetName(static_cast<int>(i), _layers[i]);
    for (size_t i = 0; i < _ignoredPairs.size(); ++i) {
        const int a = Layers::NameToLayer(_ignoredPairs[i]._a);
        const int b = Layers::NameToLayer(_ignoredPairs[i]._b);
        // Stops at the first unknown name, with names and earlier pairs already applied and
        // gravity untouched.
        if (a < 0 || b < 0) {
            error = fmt::format("_ignoredPairs/{}: no layer named \"{}\"", i, a < 0 ? _ignoredPairs[i]._a : _ignoredPairs[i]._b);
            return false;
        }
        Layers::SetCollision(a, b, false);
    }
    if (world) world->SetGravity(_gravity);
    return true;
}

}  // namespace hk
