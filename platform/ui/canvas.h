#pragma once
// The screen UI: every object below the canvas's object is a UI element, laid out by its
// RectTransform (an element without one fills its parent, moved and scaled by its own
// transform). The canvas is referenceResolution units wide and high when the view has that
// shape; otherwise it keeps
// a whole reference rectangle in view and grows along the longer side. Panels that slide by
// 700 units to leave the view clear it only when that is more than half the canvas height
// plus half their own: at 1080 units high, centred panels up to 320 units tall. A reference
// of (1244.44, 700) makes 700 units exactly one view height.
//
// Draw order: canvases by ascending sortOrder (then creation), over the world; inside a
// canvas, depth first in sibling order, a parent before its children, so later siblings
// cover earlier ones. A full-screen overlay is therefore the last child of the top canvas.
// Per element the Image is drawn, then the TextLabel. Inactive elements and their children
// are neither drawn nor hit.

#include "platform/core/math.h"
#include "platform/render/rect.h"
#include "platform/render/screen_layer.h"
#include "platform/ui/rect_transform.h"

namespace hk {

class GameObject;
class RenderService;
class TypeRegistry;

class Canvas : public ScreenLayer {
public:
    /// Level data: _referenceResolution and _sortOrder.
    static void RegisterType(TypeRegistry& r);

    Vec2 referenceResolution{1920, 1080};

    /// Output pixels per canvas unit in `viewport`.
    float ScaleFactor(const Rect& viewport) const;
    /// Canvas size in units for `viewport`.
    Vec2 Size(const Rect& viewport) const;
    /// Canvas units (y up) to output pixels (y down), and back.
    Vec2 CanvasToOutput(const Rect& viewport, Vec2 canvas) const;
    Vec2 OutputToCanvas(const Rect& viewport, Vec2 output) const;

    /// The topmost active image with raycastTarget under `output` (pixels), or null.
    GameObject* Raycast(const Rect& viewport, Vec2 output) const;
    /// `element`'s rectangle and space (see UiSpace); false if it is not below this canvas.
    bool Locate(const Rect& viewport, const GameObject& element, Rect& rect, UiSpace& space) const;
    /// `element`'s bounding rectangle in output pixels (empty if not below this canvas).
    Rect OutputRect(const Rect& viewport, const GameObject& element) const;

    void DrawScreen(RenderService& service) override;
};

}  // namespace hk
