/*
 * Draws the part of a tile grid that the camera can see, one textured quad per filled cell. Draw
 * turns the view into a range of columns and rows, reads each value through cell(), tints it with
 * TintAt and gives the painter corners already converted to output coordinates. Rows count
 * downwards while world y grows upwards, so both the row range and the cell positions go through
 * _height - 1 - row.
 */
#include "platform/render/tilemap_renderer.h"

#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hk {

int TilemapRenderer::cell(int column, int row) const {
    // Without the column check, column == _width would read the first cell of the next row.
    if (column < 0 || row < 0 || column >= _width || row >= _height) return 0;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(_width) + static_cast<size_t>(column);
    // A list shorter than width * height reads as empty cells at its end.
    return i < _cells.size() ? _cells[i] : 0;
}

void TilemapRenderer::SetCells(int width, int height, std::vector<int> cells) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _cells = std::move(cells);
}

Color TilemapRenderer::TintAt(float x) const {
    if (_tintFadeWidth <= 0) return _color;
    // Distance to the nearer edge in fade widths, negative outside the edges. With edges 0 and 10,
    // width 2 and x = 1 this is 0.5, so a red of 0.4 becomes 1 + (0.4 - 1) * 0.5 = 0.7. Alpha does
    // not fade.
    const float inside = std::min(x - _tintEdges.x, _tintEdges.y - x) / _tintFadeWidth;
    const float k = std::clamp(inside, 0.0f, 1.0f);
    return {1 + (_color.r - 1) * k, 1 + (_color.g - 1) * k, 1 + (_color.b - 1) * k, _color.a};
}

void TilemapRenderer::Draw(RenderService& service, const Camera& camera) {
    _cellsDrawn = 0;
    if (_width <= 0 || _height <= 0 || _cellSize <= 0) return;
    const Vec3 origin = transform().position();  // the grid's bottom-left corner
    const Vec3 eye = camera.transform().position();
    const float halfH = camera.size(), halfW = halfH * RenderService::kViewAspect;
    // The columns and rows the view touches, one cell of slack for pictures wider than a cell.
    const auto clampTo = [](float v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); };
    const float x0 = (eye.x - halfW - origin.x) / _cellSize - 1, x1 = (eye.x + halfW - origin.x) / _cellSize + 1;
    // With _height 10, y0 = 2.5 and y1 = 6.5, the rows run from 9 - 6 = 3 to 9 - 2 = 7.
    const float y0 = (eye.y - halfH - origin.y) / _cellSize - 1, y1 = (eye.y + halfH - origin.y) / _cellSize + 1;
    // Must come before the clamping, which would turn a view beside the grid into its border
    // cells.
    if (x1 < 0 || y1 < 0 || x0 >= _width || y0 >= _height) return;
    const int c0 = clampTo(x0, _width), c1 = clampTo(x1, _width);
    // Rows count from the top: the view's lowest world y is the highest row index.
    const int r0 = _height - 1 - clampTo(y1, _height), r1 = _height - 1 - clampTo(y0, _height);
    const Color tint = material() ? material()->tint : Color::White();
    Painter& painter = service.painter();
    for (int row = r0; row <= r1; ++row) {
        const float bottom = origin.y + static_cast<float>(_height - 1 - row) * _cellSize;
        for (int column = c0; column <= c1; ++column) {
            const int v = cell(column, row);
            if (v == 0) continue;
            const Color c = TintAt(origin.x + (static_cast<float>(column) + 0.5f) * _cellSize) * tint;
            const size_t tile = static_cast<size_t>(std::abs(v)) - 1;
            // A value past the end of the tile list, or a tile with no sprite, is skipped and not
            // counted.
            if (tile >= _tiles.size() || !_tiles[tile]) continue;
            const Sprite& s = *_tiles[tile];
            const Vec2 size = s.size();
            float left = origin.x + static_cast<float>(column) * _cellSize, right = left + size.x;
            if (v < 0) std::swap(left, right);  // mirrored: the picture's left edge at the cell's right
            const float top = bottom + size.y;
            painter.DrawQuad(s.texture.get(), s.rect, service.WorldToOutput(camera, {left, bottom, 0}),
                             service.WorldToOutput(camera, {right, bottom, 0}), service.WorldToOutput(camera, {left, top, 0}),
                             c);
            ++_cellsDrawn;
        }
    }
}

}  // namespace hk
