#pragma once
// One frame-by-frame animation: a data asset shared by every animator that plays it.

#include "game/animation/sprite_frame_data.h"
#include "platform/data/asset_ref.h"
#include "platform/render/sprite.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

class TypeRegistry;

/// Init builds the override map once per asset, on its first play; later edits of _frameData
/// reach GetTotalAnimTime but not GetFrameTime. Of two entries for one frame index (a data
/// error) the first one is used by GetFrameTime.
class SpriteAnimData {
public:
    /// Data asset "SpriteAnimData" with the fields below (not the protected ones); after
    /// loading, OnValidate stores the id of _name.
    static void RegisterType(TypeRegistry& r);

    /// _id = AnimHash(_name).
    void OnValidate();
    /// Builds _frameDataMap; only the first call does anything.
    void Init();
    /// The override of `frameIndex` if it has one above 0, else _timePerFrame.
    float GetFrameTime(int frameIndex) const;
    /// Every frame's time summed; reads _frameData directly, so it needs no Init.
    float GetTotalAnimTime() const;

    std::string _name;
    int _id = 0;
    float _timePerFrame = 0.2f;  // seconds
    bool _loops = false;
    bool _blocks = false;
    std::vector<AssetRef<Sprite>> _frames;
    AssetRef<SpriteAnimData> _exitData;  // may be empty
    std::vector<SpriteFrameData> _frameData;

protected:
    bool _initalized = false;
    std::unordered_map<int, SpriteFrameData> _frameDataMap;
};

}  // namespace hk
