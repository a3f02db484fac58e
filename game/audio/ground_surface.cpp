/*
 * Answers which surface a footstep lands on. Under climbs from a collider to the nearest
 * GroundSurface, whose SurfaceAt reads the tile beneath the point and falls back to the object's
 * single surface.
 */
#include "game/audio/ground_surface.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/tilemap_renderer.h"

#include <cmath>
#include <cstdlib>

namespace hk {

void GroundSurface::RegisterType(TypeRegistry& r) {
    r.Enum<Kind>("GroundSurfaceKind").Value("Grass", Kind::Grass).Value("Stone", Kind::Stone).Value("Wood", Kind::Wood);
    r.Component<GroundSurface>("GroundSurface")
        .Field("_surface", &GroundSurface::_surface)
        .Field("_tileSurfaces", &GroundSurface::_tileSurfaces);
}

GroundSurface::Kind GroundSurface::SurfaceAt(Vec2 point) const {
    const TilemapRenderer* map = gameObject().GetComponent<TilemapRenderer>();
    if (!map || _tileSurfaces.empty() || map->cellSize() <= 0) return _surface;
    // The cell just under the point: a foot stands on a cell's top edge.
    const Vec3 origin = transform().position();
    const float size = map->cellSize();
    // Floor rather than a plain cast keeps points left of the origin out of column 0: -0.3 cells
    // gives -1.
    const int column = static_cast<int>(std::floor((point.x - origin.x) / size));
    // Lowered by a twentieth of a cell: with size 1 and origin 0, a foot at y 2.0 gives 1, not the
    // cell above.
    const int fromBottom = static_cast<int>(std::floor((point.y - 0.05f * size - origin.y) / size));
    // Rows count from the top, so in a map 10 high fromBottom 1 is row 8.
    const int tile = std::abs(map->cell(column, map->height() - 1 - fromBottom));
    if (tile <= 0 || static_cast<size_t>(tile) > _tileSurfaces.size()) return _surface;
    return _tileSurfaces[static_cast<size_t>(tile - 1)];
}

GroundSurface::Kind GroundSurface::Under(const Collider& ground, Vec2 point) {
    const GroundSurface* surface = ground.gameObject().GetComponentInParent<GroundSurface>();
    return surface ? surface->SurfaceAt(point) : Kind::Grass;
}

}  // namespace hk
