/*
 * Works out an element's rectangle inside its parent and the space that maps it to canvas units.
 * Each result serves as the parent input for the element's children. Local scale never changes the
 * rectangle; it lives only in the space.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace hk {

// Pivot and local position are kept, so a nonzero position still shifts the rectangle.
void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
}

Rect RectTransform::RectIn(const Rect& p) const {
    const Vec2 aMin{p.x + anchorMin.x * p.w, p.y + anchorMin.y * p.h};
    const Vec2 aMax{p.x + anchorMax.x * p.w, p.y + anchorMax.y * p.h};
    const Vec2 size = aMax - aMin + sizeDelta;
    const Vec3 lp = transform().localPosition();
    // With default anchors in a 1920-wide parent at x 0, local x 100 puts the pivot at 1060; a
    // width of 100 then starts at 1010.
    const Vec2 pivotAt = aMin + pivot * (aMax - aMin) + Vec2(lp.x, lp.y);
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

namespace {
UiSpace ScaledAbout(Vec2 pivotAt, const Transform& t, const UiSpace& parentSpace) {
    const Vec3 s3 = t.localScale();
    const Vec2 s{s3.x, s3.y};
    // The offset keeps the pivot fixed: under an identity parent, pivot 100 and scale 2 give
    // offset -100, so 100 stays at 100 and 150 maps to 200.
    return {parentSpace.offset + parentSpace.scale * pivotAt * (Vec2(1, 1) - s), parentSpace.scale * s};
}
}  // namespace

UiSpace RectTransform::SpaceIn(const Rect& parentRect, const UiSpace& parentSpace) const {
    const Rect r = RectIn(parentRect);
    return ScaledAbout({r.x + pivot.x * r.w, r.y + pivot.y * r.h}, transform(), parentSpace);
}

void LayOutElement(const GameObject& go, const Rect& parentRect, const UiSpace& parentSpace, Rect& rect,
                   UiSpace& space) {
    if (const auto* rt = go.GetComponent<RectTransform>()) {
        rect = rt->RectIn(parentRect);
        space = rt->SpaceIn(parentRect, parentSpace);
        return;
    }
    const Vec3 lp = go.transform().localPosition();
    rect = {parentRect.x + lp.x, parentRect.y + lp.y, parentRect.w, parentRect.h};
    space = ScaledAbout({rect.x + 0.5f * rect.w, rect.y + 0.5f * rect.h}, go.transform(), parentSpace);
}

}  // namespace hk
