#pragma once
// Plays one SpriteAnimData at a time on a sprite renderer, and can pick idle, move and fall
// animations by itself from the movement state its owner reports.

#include "game/animation/sprite_anim_data.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/render/sprite_renderer.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hk {

class TypeRegistry;

/// Rules chosen here:
/// - Frames run on game time; while the frame time is 0 (time scale 0) no frame advances,
///   not even one owed by a carried-over remainder.
/// - An unset _renderer takes the first SpriteRenderer on the object or its children,
///   inactive ones included. Without any renderer the animator still keeps time.
/// - The "No frames" warning names the asset by its _name (a data asset has no other name).
/// - An animation that ends while its exit animation is refused (no frames) and that does
///   not loop leaves the animator idle on its last frame.
/// - Of two animations with one id in _animations (a data error) the first is kept.
class SpriteAnimator : public Behaviour {
public:
    /// Component "SpriteAnimator" with the public fields below; operation SetMoveSpeed.
    static void RegisterType(TypeRegistry& r);

    /// Plays the animation whose id is AnimHash(name); an unknown name does nothing.
    void Play(std::string_view name, bool force);
    /// Plays the animation with `id`; an unknown id does nothing.
    void Play(int id, bool force);
    /// Plays `data` from frame 0. Unforced, it is refused while a blocking animation plays
    /// and does not restart `data` if it is already playing. Null does nothing; an
    /// animation without frames is refused with a warning.
    void Play(std::shared_ptr<SpriteAnimData> data, bool force);
    void Play(const AssetRef<SpriteAnimData>& data, bool force) { Play(data.shared(), force); }
    /// The animation with `id` among _animations, or null.
    std::shared_ptr<SpriteAnimData> GetAnimData(int id) const;
    /// The owner's speed, compared with _moveThreshold (actors give 0..1).
    void SetMoveSpeed(float speed) { _moveSpeed = speed; }
    /// Unforced play of _fallAnim when airborne and it exists, else _moveAnim at or above
    /// _moveThreshold, else _idleAnim. Never restarts or interrupts a blocking animation.
    void HandleMovementAnim();

    Ref<SpriteRenderer> _renderer;
    std::string _defaultAnim = "Idle";
    std::vector<AssetRef<SpriteAnimData>> _animations;
    bool _handleMovement = true;
    float _moveThreshold = 0.01f;
    bool _isGrounded = false;
    AssetRef<SpriteAnimData> _idleAnim;  // each of these three may be empty
    AssetRef<SpriteAnimData> _moveAnim;
    AssetRef<SpriteAnimData> _fallAnim;

protected:
    void OnCreate() override;
    void OnUpdate() override;

    float _moveSpeed = 0;
    std::unordered_map<int, std::shared_ptr<SpriteAnimData>> _animMap;  // by _id
    std::shared_ptr<SpriteAnimData> _activeAnim;                        // null while idle
    float _animTimer = 0;  // seconds on the current frame
    int _currFrameIndex = 0;

private:
    void ShowFrame(const SpriteAnimData& data, int frameIndex);
};

}  // namespace hk
