#pragma once
// Who draws, and in what order: the active, enabled renderers and screen layers that joined, and
// the frame's two sorted lists made from them. World renderers are sorted by sorting layer, then
// order in layer, then creation (object id, then position among the object's renderers); screen
// layers by sort order, then creation. A renderer below a screen layer's object (even one switched
// off) is that layer's, not the world's.
//
// The lists are rebuilt when someone joins or leaves, when the transform hierarchy changed or
// when a screen layer came or went; otherwise only a sort key changed by code re-sorts them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hk {

class DrawList;
class Renderer;
class ScreenLayer;

/// A renderer's or screen layer's place in a draw list while it is in one. Only the list
/// reads or moves it.
class DrawListSlot {
public:
    DrawListSlot() = default;
    ~DrawListSlot() { Leave(); }
    DrawListSlot(const DrawListSlot&) = delete;
    DrawListSlot& operator=(const DrawListSlot&) = delete;

    bool listed() const { return _list != nullptr; }
    /// Leaves the list it is in; nothing if none.
    void Leave();

private:
    friend class DrawList;
    DrawList* _list = nullptr;
    size_t _index = 0;
    bool _screen = false;  // in the list of screen layers
};

class DrawList {
public:
    struct WorldItem {
        int layer;
        int order;
        uint64_t object;
        size_t index;
        Renderer* renderer;
    };
    struct ScreenItem {
        int order;
        uint64_t object;
        ScreenLayer* layer;
    };

    DrawList();
    /// Those still in it are let go (their slots read as not listed).
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    /// Joins; nothing if it is in a list already.
    void Add(Renderer& renderer);
    void Add(ScreenLayer& layer);
    /// A screen layer was made or destroyed: which renderers it owns may have changed.
    void NoteScreenLayersChanged() { _layersChanged = true; }

    /// Brings the frame's lists up to date (see above).
    void Refresh();
    const std::vector<WorldItem>& world() const { return _world; }
    const std::vector<ScreenItem>& screen() const { return _screen; }
    /// Renderers in the list, drawn with the world or by a screen layer.
    size_t rendererCount() const { return _renderers.size(); }

private:
    friend class DrawListSlot;
    struct Member {
        Renderer* renderer;
        DrawListSlot* slot;
        int indexOnObject;              // among its object's renderers, for the draw order
        bool placed = false;            // belowScreenLayer is up to date
        bool belowScreenLayer = false;  // a screen layer above it draws it, not the world
    };
    struct Layer {
        ScreenLayer* layer;
        DrawListSlot* slot;
    };
    template <class T>
    void Remove(std::vector<T>& list, DrawListSlot& slot);
    void Remove(DrawListSlot& slot);

    std::vector<Member> _renderers;  // unordered
    std::vector<Layer> _layers;      // unordered
    std::vector<WorldItem> _world;
    std::vector<ScreenItem> _screen;
    bool _dirty = true;
    bool _layersChanged = true;
    uint64_t _hierarchy = UINT64_MAX;  // the transform hierarchy's epoch the lists were built at
};

}  // namespace hk
