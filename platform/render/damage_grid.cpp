/*
 * Finds the cells of the window that differ from the last frame, so that only those need drawing.
 * A frame runs Begin, then Mix or MixWhole for each draw, then Finish, which compares the
 * fingerprints and builds the changed rectangles. Unchanged, AllChanged and ForEachChanged are to
 * be asked after Finish, as they read its result.
 */
#include "platform/render/damage_grid.h"

#include <algorithm>

namespace hk {

namespace {
// The result depends on the order of mixing as well as the values, so two overlapping draws that
// swap places normally give another fingerprint.
uint64_t MixInto(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}
}  // namespace

void DamageGrid::Begin(int width, int height, uint64_t seed, bool everything) {
    // A new size drops the last frame, whose cells no longer line up with the new columns and
    // rows.
    if (width != _width || height != _height) {
        _width = std::max(width, 0);
        _height = std::max(height, 0);
        // Rounded up so that a partial cell at the edge counts: a width of 100 gives (100 + 31) /
        // 32 = 4 columns.
        _columns = (_width + kCell - 1) / kCell;
        _rows = (_height + kCell - 1) / kCell;
        const size_t cells = static_cast<size_t>(_columns) * static_cast<size_t>(_rows);
        _now.assign(cells, 0);
        _last.assign(cells, 0);
        _changedCell.assign(cells, 1);
        _valid = false;
    }
    if (everything || _columns > kMaxColumns) _valid = false;
    std::fill(_now.begin(), _now.end(), MixInto(0, seed));
    _whole.clear();
}

// Gives a half-open cell range clipped to the output, or false when it is empty. A box at x 30
// with width 4 yields cx0 = 0 and cx1 = (34 + 31) / 32 = 2, so columns 0 and 1.
bool DamageGrid::CellBox(const SDL_Rect& box, int& cx0, int& cy0, int& cx1, int& cy1) const {
    if (box.w <= 0 || box.h <= 0) return false;
    cx0 = std::max(box.x, 0) / kCell;
    cy0 = std::max(box.y, 0) / kCell;
    cx1 = std::min((std::min(box.x + box.w, _width) + kCell - 1) / kCell, _columns);
    cy1 = std::min((std::min(box.y + box.h, _height) + kCell - 1) / kCell, _rows);
    return cx0 < cx1 && cy0 < cy1;
}

void DamageGrid::Mix(const SDL_Rect& box, uint64_t value) {
    int cx0, cy0, cx1, cy1;
    if (!CellBox(box, cx0, cy0, cx1, cy1)) return;
    for (int cy = cy0; cy < cy1; ++cy) {
        uint64_t* row = _now.data() + static_cast<size_t>(cy) * static_cast<size_t>(_columns);
        for (int cx = cx0; cx < cx1; ++cx) row[cx] = MixInto(row[cx], value);
    }
}

void DamageGrid::MixWhole(const SDL_Rect& box, uint64_t value) {
    Mix(box, value);
    if (box.w > 0 && box.h > 0) _whole.push_back(box);
}

void DamageGrid::Finish() {
    _everything = !_valid;
    for (size_t i = 0; i < _now.size(); ++i) _changedCell[i] = _everything || _now[i] != _last[i];
    // A draw made whole touches changed cells: all of its cells are drawn, which may reach others.
    for (bool spread = !_everything; spread;) {
        // Passes repeat until one marks no new cell, because a box late in the list can change a
        // cell of one already passed over. Cells are only ever set here, so this ends.
        spread = false;
        for (const SDL_Rect& box : _whole) {
            int cx0, cy0, cx1, cy1;
            if (!CellBox(box, cx0, cy0, cx1, cy1) || Unchanged(box)) continue;
            for (int cy = cy0; cy < cy1; ++cy)
                for (int cx = cx0; cx < cx1; ++cx) {
                    uint8_t& c = _changedCell[static_cast<size_t>(cy) * static_cast<size_t>(_columns) + static_cast<size_t>(cx)];
                    spread = spread || !c;
                    c = 1;
                }
        }
    }
    _changed = static_cast<size_t>(std::count(_changedCell.begin(), _changedCell.end(), uint8_t{1}));
    // Mostly changed (the view scrolling): drawn whole, as cutting every copy into the changed
    // parts would cost more than the few cells it saves.
    if (!_everything && _changed * kWholeAbove[1] > _changedCell.size() * kWholeAbove[0]) {
        // Of 100 cells, 76 changed get here (304 > 300) but 75 do not.
        _everything = true;
        std::fill(_changedCell.begin(), _changedCell.end(), uint8_t{1});
        _changed = _changedCell.size();
    }
    // This frame becomes the one to compare with next; the old values now in _now are overwritten
    // by Begin.
    _now.swap(_last);
    _valid = _columns <= kMaxColumns;
    _rects.clear();
    ForEachChanged(SDL_Rect{0, 0, _width, _height}, [&](const SDL_Rect& r) { _rects.push_back(r); });
}

// While everything is drawn, even a box outside the output counts as changed; only an empty one
// does not.
bool DamageGrid::Unchanged(const SDL_Rect& box) const {
    if (_everything) return box.w <= 0 || box.h <= 0;
    int cx0, cy0, cx1, cy1;
    if (!CellBox(box, cx0, cy0, cx1, cy1)) return true;
    for (int cy = cy0; cy < cy1; ++cy) {
        const uint8_t* row = _changedCell.data() + static_cast<size_t>(cy) * static_cast<size_t>(_columns);
        for (int cx = cx0; cx < cx1; ++cx)
            if (row[cx]) return false;
    }
    return true;
}

bool DamageGrid::AllChanged(const SDL_Rect& box) const {
    if (_everything) return true;
    int cx0, cy0, cx1, cy1;
    if (!CellBox(box, cx0, cy0, cx1, cy1)) return true;
    for (int cy = cy0; cy < cy1; ++cy) {
        const uint8_t* row = _changedCell.data() + static_cast<size_t>(cy) * static_cast<size_t>(_columns);
        for (int cx = cx0; cx < cx1; ++cx)
            if (!row[cx]) return false;
    }
    return true;
}

// Runs are separated by unchanged cells, so 120 columns give at most 60, within the 64 that
// ForEachChanged has room for. Wider outputs are drawn whole and never get here; raising
// kMaxColumns past 128 would need a larger kMaxRuns.
int DamageGrid::Runs(int cy, int cx0, int cx1, Run* out) const {
    const uint8_t* row = _changedCell.data() + static_cast<size_t>(cy) * static_cast<size_t>(_columns);
    int n = 0;
    for (int cx = cx0; cx < cx1;) {
        if (!row[cx]) {
            ++cx;
            continue;
        }
        const int start = cx;
        while (cx < cx1 && row[cx]) ++cx;
        out[n++] = {start, cx};
    }
    return n;
}

}  // namespace hk
