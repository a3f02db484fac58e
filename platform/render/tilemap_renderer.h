#pragma once
// Draws one layer of a tile map: a grid of `_width` x `_height` square cells of `_cellSize`
// world units, whose bottom-left corner sits at the object's world position (its scale and
// rotation are not applied). Cells are listed row by row from the top, as map editors store
// them; 0 is empty, k draws `_tiles[k-1]` and -k draws it mirrored left to right. A tile's
// picture stands on its cell's bottom edge, so a tile shorter than its cell (a slice) fills
// the cell's lower part. Only the cells inside the camera's view are visited.
// A tint (`_color`) may fade out towards two world x's, `_tintEdges`, over `_tintFadeWidth`
// units (0: it does not), cell by cell: at an edge the tiles are drawn untinted, so two layers
// of different tints that meet there join without a line.

#include "platform/core/math.h"
#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

#include <vector>

namespace hk {

class TypeRegistry;

class TilemapRenderer : public Renderer {
public:
    /// Level data: _tiles, _width, _height, _cellSize, _cells, _color, _tintEdges, _tintFadeWidth
    /// and the Renderer fields.
    static void RegisterType(TypeRegistry& r);

    TilemapRenderer() = default;

    int width() const { return _width; }
    int height() const { return _height; }
    float cellSize() const { return _cellSize; }
    /// The cell's value (see above); 0 outside the grid. Row 0 is the top row.
    int cell(int column, int row) const;
    /// Replaces the grid; `cells` must hold width * height values.
    void SetCells(int width, int height, std::vector<int> cells);
    void SetTiles(std::vector<AssetRef<Sprite>> tiles) { _tiles = std::move(tiles); }
    void SetCellSize(float size) { _cellSize = size; }
    void SetColor(Color c) { _color = c; }
    void SetTintFade(Vec2 edges, float width) {
        _tintEdges = edges;
        _tintFadeWidth = width;
    }
    /// The tint the cell whose centre is at world x is drawn with.
    Color TintAt(float x) const;
    /// Cells drawn in the last frame (for tests and benchmarks).
    int cellsDrawn() const { return _cellsDrawn; }

    void Draw(RenderService& service, const Camera& camera) override;

private:
    std::vector<AssetRef<Sprite>> _tiles;
    int _width = 0;
    int _height = 0;
    float _cellSize = 1;
    std::vector<int> _cells;
    Color _color = Color::White();
    Vec2 _tintEdges{0, 0};
    float _tintFadeWidth = 0;
    int _cellsDrawn = 0;
};

}  // namespace hk
