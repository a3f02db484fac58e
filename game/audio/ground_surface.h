#pragma once
// What the ground is made of, for the footsteps: one surface for the whole object (a plank of
// wood), or, beside a tile map, one for each tile of the map's palette, so the grass-topped
// earth and the stone steps of one map sound apart. Ground that says nothing is grass.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

#include <vector>

namespace hk {

class Collider;
class TypeRegistry;

class GroundSurface : public Behaviour {
public:
    enum class Kind { Grass, Stone, Wood };

    Kind _surface = Kind::Grass;
    /// By palette entry of the TilemapRenderer on the same object (its `_tiles`, in order); a
    /// tile past the list, or an empty cell, is `_surface`.
    std::vector<Kind> _tileSurfaces;

    /// The surface at a point on top of this ground.
    Kind SurfaceAt(Vec2 point) const;
    /// The surface a collider's ground is made of at `point`: from a GroundSurface on the
    /// collider's object or the nearest one above it; grass when there is none.
    static Kind Under(const Collider& ground, Vec2 point);

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
