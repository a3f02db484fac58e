/*
 * Keeps the members in unordered lists and builds the two sorted draw lists from them. Each
 * member's slot knows its list and its index, so it can be taken out without a search. Joining and
 * leaving only set _dirty, so Refresh must run before world() and screen() are read: until then
 * they may hold pointers to members that have left.
 */
#include "platform/render/draw_list.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"

#include <algorithm>

namespace hk {

void DrawListSlot::Leave() {
    if (_list) _list->Remove(*this);
}

DrawList::DrawList() {
    _world.reserve(4096);
    _screen.reserve(16);
}

DrawList::~DrawList() {
    // Slots may outlive the list; once cleared, their Leave does nothing instead of reaching a
    // destroyed list.
    for (Member& m : _renderers) m.slot->_list = nullptr;
    for (Layer& l : _layers) l.slot->_list = nullptr;
}

void DrawList::Add(Renderer& r) {
    DrawListSlot& slot = r.drawListSlot();
    if (slot._list) return;
    int index = 0;
    // Counts the renderers that come before this one on its object, so the second gets 1. The
    // count is taken once, on joining.
    for (const auto& c : r.gameObject().components()) {
        if (c.get() == &r) break;
        if (dynamic_cast<const Renderer*>(c.get())) ++index;
    }
    slot._list = this;
    slot._index = _renderers.size();
    _renderers.push_back({&r, &slot, index});
    _dirty = true;
}

void DrawList::Add(ScreenLayer& l) {
    DrawListSlot& slot = l.drawListSlot();
    if (slot._list) return;
    slot._list = this;
    slot._index = _layers.size();
    slot._screen = true;
    _layers.push_back({&l, &slot});
    _dirty = true;
}

template <class T>
void DrawList::Remove(std::vector<T>& list, DrawListSlot& slot) {
    // The last entry fills the hole and its slot learns the new index: removing 1 of 4 entries at
    // index 1 moves entry 3 there. Removing the last entry copies it onto itself, which is
    // harmless.
    list[slot._index] = list.back();
    list[slot._index].slot->_index = slot._index;
    list.pop_back();
}

void DrawList::Remove(DrawListSlot& slot) {
    // _screen says which list _index belongs to, so it is read before being reset.
    if (slot._screen) Remove(_layers, slot);
    else Remove(_renderers, slot);
    slot._list = nullptr;
    slot._screen = false;
    _dirty = true;
}

void DrawList::Refresh() {
    bool sort = false;
    const uint64_t hierarchy = Transform::hierarchyEpoch();
    const bool moved = hierarchy != _hierarchy || _layersChanged;
    if (_dirty || moved) {
        _dirty = false;
        _hierarchy = hierarchy;
        _layersChanged = false;
        _world.clear();
        for (Member& m : _renderers) {
            // A changed hierarchy or set of layers puts every member in doubt; otherwise only
            // newcomers are looked up.
            if (moved || !m.placed) {
                m.belowScreenLayer = false;
                // The walk starts at the renderer's own object, so a screen layer beside it counts
                // as well as one above.
                for (const Transform* t = &m.renderer->transform(); t && !m.belowScreenLayer; t = t->parent())
                    m.belowScreenLayer = t->gameObject().GetComponent<ScreenLayer>() != nullptr;
                m.placed = true;
            }
            if (!m.belowScreenLayer)
                _world.push_back({m.renderer->sortingLayer(), m.renderer->orderInLayer(), m.renderer->gameObject().id(),
                                  static_cast<size_t>(m.indexOnObject), m.renderer});
        }
        _screen.clear();
        for (const Layer& l : _layers) _screen.push_back({l.layer->sortOrder(), l.layer->gameObject().id(), l.layer});
        sort = true;
    } else {
        // A sort key changed by code since the last frame.
        for (WorldItem& item : _world) {
            if (item.layer == item.renderer->sortingLayer() && item.order == item.renderer->orderInLayer()) continue;
            item.layer = item.renderer->sortingLayer();
            item.order = item.renderer->orderInLayer();
            sort = true;
        }
        for (ScreenItem& item : _screen) {
            if (item.order == item.layer->sortOrder()) continue;
            item.order = item.layer->sortOrder();
            sort = true;
        }
    }
    if (!sort) return;
    // Object id and index break the ties. std::sort is not stable and removals shuffle the
    // members, so without them equal renderers could swap places between rebuilds.
    std::sort(_world.begin(), _world.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.object != b.object) return a.object < b.object;
        return a.index < b.index;
    });
    std::sort(_screen.begin(), _screen.end(), [](const ScreenItem& a, const ScreenItem& b) {
        return a.order != b.order ? a.order < b.order : a.object < b.object;
    });
}

}  // namespace hk
