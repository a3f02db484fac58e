/*
 * Steps through an animation's frames by elapsed time and shows them on a sprite renderer.
 * OnCreate indexes the animations by id; the Play overloads all end in the one taking the data,
 * which decides whether a request may replace `_activeAnim`. OnUpdate lets movement choose first,
 * then advances the timer and, past the last frame, loops, follows the exit animation or stops.
 */
#include "game/animation/sprite_animator.h"

#include "game/animation/anim_hash.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"

#include <utility>

namespace hk {

void SpriteAnimator::RegisterType(TypeRegistry& r) {
    r.Component<SpriteAnimator>("SpriteAnimator")
        .Field("_renderer", &SpriteAnimator::_renderer)
        .Field("_defaultAnim", &SpriteAnimator::_defaultAnim)
        .Field("_animations", &SpriteAnimator::_animations)
        .Field("_handleMovement", &SpriteAnimator::_handleMovement)
        .Field("_moveThreshold", &SpriteAnimator::_moveThreshold)
        .Field("_isGrounded", &SpriteAnimator::_isGrounded)
        .Field("_idleAnim", &SpriteAnimator::_idleAnim)
        .Field("_moveAnim", &SpriteAnimator::_moveAnim)
        .Field("_fallAnim", &SpriteAnimator::_fallAnim)
        .Operation("SetMoveSpeed", &SpriteAnimator::SetMoveSpeed);
}

void SpriteAnimator::OnCreate() {
    if (!_renderer) _renderer = gameObject().GetComponentInChildren<SpriteRenderer>();
    // Empty references are skipped, and of two animations with one id the first is kept.
    for (const AssetRef<SpriteAnimData>& anim : _animations)
        if (anim) _animMap.try_emplace(anim->_id, anim.shared());
    Play(_defaultAnim, false);
}

void SpriteAnimator::Play(std::string_view name, bool force) { Play(AnimHash(name), force); }

void SpriteAnimator::Play(int id, bool force) { Play(GetAnimData(id), force); }

void SpriteAnimator::Play(std::shared_ptr<SpriteAnimData> data, bool force) {
    if (!data) return;
    if (!force) {
        if (_activeAnim && _activeAnim->_blocks) return;
        // HandleMovementAnim asks for the same animation on every update; without this test the
        // timer would restart each time and the second frame would never show.
        if (data == _activeAnim) return;
    }
    // Holds for forced calls too: the current animation plays on, as ShowFrame could not read
    // frame 0.
    if (data->_frames.empty()) {
        Log::Warning("ANIM: No frames in: {0}", data->_name);
        return;
    }
    _activeAnim = std::move(data);
    _activeAnim->Init();
    _animTimer = 0;
    _currFrameIndex = 0;
    ShowFrame(*_activeAnim, 0);
}

std::shared_ptr<SpriteAnimData> SpriteAnimator::GetAnimData(int id) const {
    auto it = _animMap.find(id);
    return it != _animMap.end() ? it->second : nullptr;
}

void SpriteAnimator::HandleMovementAnim() {
    if (_isGrounded || !_fallAnim)
        Play(_moveSpeed >= _moveThreshold ? _moveAnim : _idleAnim, false);
    else
        Play(_fallAnim, false);
}

void SpriteAnimator::OnUpdate() {
    if (_handleMovement) HandleMovementAnim();
    if (!_activeAnim) return;
    const float dt = Time::DeltaTime();
    if (dt <= 0) return;
    _animTimer += dt;
    const float frameTime = _activeAnim->GetFrameTime(_currFrameIndex);
    if (_animTimer <= frameTime) return;
    // The remainder carries over: 0.25 s against a 0.2 s frame leaves 0.05 s. At most one frame
    // passes per update.
    _animTimer -= frameTime;
    _currFrameIndex += 1;
    if (_currFrameIndex >= static_cast<int>(_activeAnim->_frames.size())) {
        const SpriteAnimData& ended = *_activeAnim;
        if (ended._loops) _currFrameIndex = 0;
        if (ended._exitData) Play(ended._exitData, true);
        // `ended` may be gone now that the exit animation has replaced it.
        const SpriteAnimData& now = *_activeAnim;
        // The index test also catches an exit animation that Play refused for having no frames,
        // where the index may still be past the end.
        if ((!now._loops && !now._exitData) || _currFrameIndex >= static_cast<int>(now._frames.size())) {
            _activeAnim.reset();
            return;
        }
    }
    ShowFrame(*_activeAnim, _currFrameIndex);
}

void SpriteAnimator::ShowFrame(const SpriteAnimData& data, int frameIndex) {
    // The index is not checked here; callers must keep it within `_frames`.
    if (SpriteRenderer* r = _renderer.get()) r->SetSprite(data._frames[static_cast<size_t>(frameIndex)]);
}

}  // namespace hk
