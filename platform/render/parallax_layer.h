#pragma once
// A backdrop layer that scrolls slower than the level: far layers show less of the camera's
// motion than near ones. The layer hangs below the camera's object and follows it, then gives
// back part of each move:
//
//   local position = origin - scroll * camera position (world, x and y)
//
// so `scroll` 0 keeps the layer fixed in the view (the sky) and 1 scrolls it with the level.
// With a repeat width, the x offset wraps into one repeat, so a strip of pictures spaced that
// far apart (one at 0, one on each side) always covers the view.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace hk {

class TypeRegistry;

class ParallaxLayer : public Behaviour {
public:
    /// Level data: _scroll, _origin, _repeatWidth.
    static void RegisterType(TypeRegistry& r);

    Vec2 _scroll{0.5f, 0.5f};
    Vec2 _origin{0, 0};
    float _repeatWidth = 0;  // world units; 0 does not wrap

    /// Places the layer for the camera's position now.
    void Follow();

protected:
    void OnStart() override { Follow(); }
    // After-frame steps run in creation order: below the camera's rig, this runs after it moved.
    void OnLateUpdate() override { Follow(); }
};

}  // namespace hk
