#pragma once
// UI layout of an object under a canvas, in canvas units (y up). The anchors pick a part
// of the parent's rectangle; the object's local position moves its pivot from the anchors'
// reference point (with the default centred anchors, (0, 0) is the parent's centre); the
// local scale of its transform scales it, and its children, about the pivot. Of rotation, only
// an element's own z rotation turns its text, about the centre of its rectangle; pictures,
// children and hit tests are not turned.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace hk {

class GameObject;
class TypeRegistry;

/// Maps a point of an element's own space to canvas units: canvas = offset + scale * local.
struct UiSpace {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    Vec2 ToCanvas(Vec2 local) const { return offset + scale * local; }
};

class RectTransform : public Component {
public:
    /// Level data: _anchorMin, _anchorMax, _pivot, _sizeDelta.
    static void RegisterType(TypeRegistry& r);

    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent's rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};      // 0..1 of this rectangle
    Vec2 sizeDelta{100, 100};    // size beyond the anchors' span (the size itself with equal anchors)

    /// Anchors and size that fill the parent exactly.
    void Stretch();
    /// This rectangle within `parentRect`, before this object's scale.
    Rect RectIn(const Rect& parentRect) const;
    /// The space of this object's rectangle and children, given its parent's rectangle and space.
    UiSpace SpaceIn(const Rect& parentRect, const UiSpace& parentSpace) const;
};

/// The rectangle and space of UI element `go` inside its parent's. An element without a
/// RectTransform fills its parent, moved by its local position and scaled about its centre by
/// its local scale, so a panel that is only a transform still slides and grows.
void LayOutElement(const GameObject& go, const Rect& parentRect, const UiSpace& parentSpace, Rect& rect,
                   UiSpace& space);

}  // namespace hk
