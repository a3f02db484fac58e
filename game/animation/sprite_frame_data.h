#pragma once
// A per-frame display time for one frame of a SpriteAnimData.

namespace hk {

class TypeRegistry;

struct SpriteFrameData {
    /// Level data record "SpriteFrameData": _frameIndex, _timeOverride.
    static void RegisterType(TypeRegistry& r);

    int _frameIndex = 0;        // 0-based
    float _timeOverride = 0;    // seconds; 0 or less keeps the animation's time per frame
};

}  // namespace hk
