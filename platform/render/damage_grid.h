#pragma once
// Which parts of the window's picture a frame changes. The output is cut into square cells; each
// cell's fingerprint is made of every draw that touches it, in order. A cell whose fingerprint
// is the last frame's shows what it showed then, and the software renderer's window keeps its
// pixels from frame to frame: such a cell is neither drawn nor sent to the window again.
//
// Draws that SDL makes itself (turned pictures, triangles, lines, glyphs it may have to draw) can
// only be drawn whole: all of such a draw's cells are drawn, or none.

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hk {

class DamageGrid {
public:
    static constexpr int kCell = 32;  // pixels
    static constexpr int kMaxColumns = 120;  // wider outputs are drawn whole every frame
    static constexpr size_t kWholeAbove[2] = {3, 4};  // a frame changing more than this share is drawn whole

    /// A new frame's fingerprints over an output of `width` x `height`; `seed` holds what
    /// touches every cell (the view, its background). `everything` makes every cell change.
    void Begin(int width, int height, uint64_t seed, bool everything);
    /// Mixes `value` into every cell `box` touches.
    void Mix(const SDL_Rect& box, uint64_t value);
    /// As Mix, for a draw that is drawn whole or not at all.
    void MixWhole(const SDL_Rect& box, uint64_t value);
    /// Compares with the last frame: the cells to draw this frame.
    void Finish();
    /// Forgets the last frame: the next Finish draws everything (a window's pixels were lost).
    void Invalidate() { _valid = false; }

    int width() const { return _width; }
    int height() const { return _height; }
    /// Every cell is drawn this frame.
    bool everything() const { return _everything; }
    /// Cells drawn this frame.
    size_t changedCells() const { return _changed; }
    /// Cells of the output.
    size_t cells() const { return _changedCell.size(); }
    /// No cell that `box` touches is drawn this frame.
    bool Unchanged(const SDL_Rect& box) const;
    /// Every cell that `box` touches is drawn this frame.
    bool AllChanged(const SDL_Rect& box) const;

    /// Calls `part(rect)` for the parts of `r` in cells drawn this frame, as few rectangles as
    /// the cells allow (bands of cells with the same columns drawn are joined).
    template <class F>
    void ForEachChanged(const SDL_Rect& r, F&& part) const;
    /// The rectangles of all cells drawn this frame, for the window.
    const std::vector<SDL_Rect>& changedRects() const { return _rects; }

private:
    struct Run {
        int x0, x1;  // cells [x0, x1)
        bool operator==(const Run&) const = default;
    };
    bool CellBox(const SDL_Rect& box, int& cx0, int& cy0, int& cx1, int& cy1) const;
    // Runs of changed cells in row `cy`, columns [cx0, cx1), into `out`; returns how many.
    int Runs(int cy, int cx0, int cx1, Run* out) const;

    int _width = 0, _height = 0, _columns = 0, _rows = 0;
    std::vector<uint64_t> _now, _last;
    std::vector<uint8_t> _changedCell;
    std::vector<SDL_Rect> _whole;  // boxes of draws drawn whole
    std::vector<SDL_Rect> _rects;
    bool _valid = false;
    bool _everything = true;
    size_t _changed = 0;
};

template <class F>
void DamageGrid::ForEachChanged(const SDL_Rect& r, F&& part) const {
    if (r.w <= 0 || r.h <= 0) return;
    if (_everything) {
        part(r);
        return;
    }
    int cx0, cy0, cx1, cy1;
    if (!CellBox(r, cx0, cy0, cx1, cy1)) return;
    constexpr int kMaxRuns = 64;
    Run runs[kMaxRuns], open[kMaxRuns];
    int openCount = 0, openFrom = r.y;
    const auto emit = [&](int yEnd) {
        for (int i = 0; i < openCount; ++i) {
            const int x0 = std::max(r.x, open[i].x0 * kCell), x1 = std::min(r.x + r.w, open[i].x1 * kCell);
            if (x1 > x0 && yEnd > openFrom) part(SDL_Rect{x0, openFrom, x1 - x0, yEnd - openFrom});
        }
    };
    for (int cy = cy0; cy < cy1; ++cy) {
        const int n = Runs(cy, cx0, cx1, runs);
        bool same = n == openCount;
        for (int i = 0; same && i < n; ++i) same = runs[i] == open[i];
        if (same) continue;
        const int bandTop = std::max(r.y, cy * kCell);
        emit(bandTop);
        openCount = n;
        for (int i = 0; i < n; ++i) open[i] = runs[i];
        openFrom = bandTop;
    }
    emit(r.y + r.h);
}

}  // namespace hk
