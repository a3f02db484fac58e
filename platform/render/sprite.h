#pragma once
// A region of a texture, with the pivot that sits at its object's position.

#include "platform/core/math.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

#include <memory>

namespace hk {

struct Sprite {
    std::shared_ptr<Texture> texture;  // null draws a plain quad in the renderer's colour
    Rect rect;                         // source pixels, origin top-left of the texture
    Vec2 pivot{0.5f, 0.5f};            // 0..1 across the rect, origin bottom-left
    float pixelsPerUnit = 100;

    /// Size in world units.
    Vec2 size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace hk
