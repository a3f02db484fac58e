/*
 * Converts between canvas units and output pixels, and lays out the element tree to draw it,
 * hit-test it or find one element's rectangle. Drawing and hit tests share one walk from the
 * canvas down, so both see the same rectangles in the same order. Locating a single element climbs
 * to the canvas first, then lays out just that chain. Nothing is cached: each call works from the
 * view rectangle it is given.
 */
#include "platform/ui/canvas.h"

#include "platform/core/game_object.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hk {

float Canvas::ScaleFactor(const Rect& v) const {
    // A 1600x1200 view with the default 1920x1080 reference gives min(0.833, 1.111) = 0.833, so
    // the canvas becomes 1920 by 1440 units. The floor of 1 prevents division by zero for an empty
    // reference.
    const float sx = v.w / std::max(referenceResolution.x, 1.0f);
    const float sy = v.h / std::max(referenceResolution.y, 1.0f);
    // Kept above zero because Size and OutputToCanvas divide by it, even for an empty view.
    return std::max(std::min(sx, sy), 1e-6f);
}

Vec2 Canvas::Size(const Rect& v) const {
    const float s = ScaleFactor(v);
    return {v.w / s, v.h / s};
}

Vec2 Canvas::CanvasToOutput(const Rect& v, Vec2 c) const {
    const float s = ScaleFactor(v);
    // Canvas y counts up from the view's bottom edge, v.y + v.h, hence the subtraction. In a
    // 960x540 view at the origin with scale 0.5, canvas (0, 1080) lands on output (0, 0).
    return {v.x + c.x * s, v.y + v.h - c.y * s};
}

Vec2 Canvas::OutputToCanvas(const Rect& v, Vec2 o) const {
    const float s = ScaleFactor(v);
    return {(o.x - v.x) / s, (v.y + v.h - o.y) / s};
}

namespace {
// Depth first in sibling order, skipping inactive subtrees.
template <class F>
void Visit(GameObject& parent, const Rect& parentRect, const UiSpace& space, const F& visit) {
    for (Transform* t : parent.transform().children()) {
        GameObject& go = t->gameObject();
        if (!go.activeInHierarchy()) continue;
        Rect rect;
        UiSpace own;
        LayOutElement(go, parentRect, space, rect, own);
        // The parent is visited before its children: DrawScreen needs this to paint children on
        // top, and Raycast to let the last match win.
        visit(go, rect, own);
        Visit(go, rect, own, visit);
    }
}

bool InElement(const Rect& rect, const UiSpace& space, Vec2 canvas) {
    // A zero scale leaves the element no area, and the division below would have no usable result.
    if (space.scale.x == 0 || space.scale.y == 0) return false;
    // Inverse of UiSpace::ToCanvas, so the point can be tested against the unscaled rectangle.
    const Vec2 local = (canvas - space.offset) / space.scale;
    return rect.Contains(local.x, local.y);
}
}  // namespace

GameObject* Canvas::Raycast(const Rect& v, Vec2 output) const {
    const Vec2 c = OutputToCanvas(v, output);
    const Vec2 size = Size(v);
    GameObject* top = nullptr;
    Visit(gameObject(), {0, 0, size.x, size.y}, {}, [&](GameObject& go, const Rect& rect, const UiSpace& space) {
        const Image* img = go.GetComponent<Image>();
        // Later visits overwrite earlier ones, so what remains is the hit drawn last.
        if (img && img->isActiveAndEnabled() && img->raycastTarget() && InElement(rect, space, c)) top = &go;
    });
    return top;
}

// Leaves `rect` and `space` untouched when it returns false. Unlike Visit it does not check
// whether objects are active, so a hidden element can be located too.
bool Canvas::Locate(const Rect& v, const GameObject& element, Rect& rect, UiSpace& space) const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        if (&t->gameObject() == &gameObject()) break;
        chain.push_back(&t->gameObject());
        // Reached the root without meeting this canvas.
        if (!t->parent()) return false;
    }
    // The element is the canvas's own object, which has no layout of its own here.
    if (chain.empty()) return false;
    const Vec2 size = Size(v);
    rect = {0, 0, size.x, size.y};
    space = {};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Copies are required: LayOutElement writes `rect` before it computes the space from the
        // parent's rectangle, so passing the same variable for both would corrupt the result.
        const Rect parentRect = rect;
        const UiSpace parentSpace = space;
        LayOutElement(**it, parentRect, parentSpace, rect, space);
    }
    return true;
}

Rect Canvas::OutputRect(const Rect& v, const GameObject& element) const {
    Rect rect;
    UiSpace space;
    if (!Locate(v, element, rect, space)) return {};
    const Vec2 a = CanvasToOutput(v, space.ToCanvas({rect.x, rect.y}));
    const Vec2 b = CanvasToOutput(v, space.ToCanvas({rect.xMax(), rect.yMax()}));
    // The y flip puts the top corner `b` at the smaller y, and a negative scale can swap either
    // axis, so the corners are sorted and the size made positive.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void Canvas::DrawScreen(RenderService& service) {
    const Rect v = service.viewport();
    const float scale = ScaleFactor(v);
    const Vec2 size = Size(v);
    Visit(gameObject(), {0, 0, size.x, size.y}, {}, [&](GameObject& go, const Rect& rect, const UiSpace& space) {
        const Vec2 bl = CanvasToOutput(v, space.ToCanvas({rect.x, rect.y}));
        const Vec2 br = CanvasToOutput(v, space.ToCanvas({rect.xMax(), rect.y}));
        const Vec2 tl = CanvasToOutput(v, space.ToCanvas({rect.x, rect.yMax()}));
        if (auto* img = go.GetComponent<Image>(); img && img->isActiveAndEnabled()) img->DrawAt(service, bl, br, tl);
        if (auto* label = go.GetComponent<TextLabel>(); label && label->isActiveAndEnabled()) {
            const Rect out{std::min(bl.x, br.x), std::min(tl.y, bl.y), std::fabs(br.x - bl.x), std::fabs(bl.y - tl.y)};
            // Text size follows the element's vertical scale only: canvas scale 0.5 with element
            // scale 2 gives 1. The absolute value keeps it positive on a flipped element.
            label->DrawInRect(service, out, scale * std::fabs(space.scale.y), go.transform().localEulerAngles().z);
        }
    });
}

}  // namespace hk
