/*
 * Registers the animation asset's fields and answers how long frames last. Loading ends in
 * OnValidate, which replaces any stored id with the hash of the name. Init must then run before
 * GetFrameTime can see per-frame overrides, since that lookup reads the map and not the list.
 */
#include "game/animation/sprite_anim_data.h"

#include "game/animation/anim_hash.h"
#include "platform/data/type_registry.h"

namespace hk {

void SpriteFrameData::RegisterType(TypeRegistry& r) {
    r.Record<SpriteFrameData>("SpriteFrameData")
        .Field("_frameIndex", &SpriteFrameData::_frameIndex)
        .Field("_timeOverride", &SpriteFrameData::_timeOverride);
}

void SpriteAnimData::RegisterType(TypeRegistry& r) {
    r.Record<SpriteAnimData>("SpriteAnimData")
        .Field("_name", &SpriteAnimData::_name)
        .Field("_id", &SpriteAnimData::_id)
        .Field("_timePerFrame", &SpriteAnimData::_timePerFrame)
        .Field("_loops", &SpriteAnimData::_loops)
        .Field("_blocks", &SpriteAnimData::_blocks)
        .Field("_frames", &SpriteAnimData::_frames)
        .Field("_exitData", &SpriteAnimData::_exitData)
        .Field("_frameData", &SpriteAnimData::_frameData)
        .AfterLoad(&SpriteAnimData::OnValidate);
}

void SpriteAnimData::OnValidate() { _id = AnimHash(_name); }

void SpriteAnimData::Init() {
    if (_initalized) return;
    _initalized = true;
    for (const SpriteFrameData& f : _frameData) _frameDataMap.try_emplace(f._frameIndex, f);
}

float SpriteAnimData::GetFrameTime(int frameIndex) const {
    if (auto it = _frameDataMap.find(frameIndex); it != _frameDataMap.end() && it->second._timeOverride > 0)
        return it->second._timeOverride;
    return _timePerFrame;
}

float SpriteAnimData::GetTotalAnimTime() const {
    float total = _timePerFrame * static_cast<float>(_frames.size());
    for (const SpriteFrameData& f : _frameData)
        if (f._timeOverride > 0) {
            total -= _timePerFrame;
            total += f._timeOverride;
        }
    return total;
}

}  // namespace hk
