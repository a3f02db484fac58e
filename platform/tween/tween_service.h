#pragma once
// Animates values and transforms over time, and runs delayed calls.
//
// Rules:
// - Tweens update once per frame, after the per-frame steps. A tween made during a frame
//   first sees that frame's update with no time passing, then advances from the next frame.
// - Value tweens take their start at the call and apply nothing during the delay; move,
//   scale and rotate tweens read the object's current value when the delay is over.
// - Scaled tweens stand still at time scale 0; unscaled ones go on. A zero delay always
//   fires, even at time scale 0.
// - Tweens of an inactive object go on; tweens of a destroyed object end silently.
// - A tween is retired before its completion runs; callbacks may start or cancel tweens.
// - Callbacks are stored in the tween without allocating (see TweenCallback).
// - Cancelling with completion runs each cancelled completion in the cancel call, in the
//   order the tweens were made; it does not jump the value to its end.

#include "platform/core/engine_service.h"
#include "platform/core/flat_index.h"
#include "platform/tween/tween.h"

#include <memory>
#include <vector>

namespace hk {

class Engine;
struct FrameClock;

class TweenService : public EngineService {
public:
    explicit TweenService(const FrameClock& clock) : _clock(clock) {}
    ~TweenService() override;

    /// `owner` may be null; an owner ties the tween to an object for cancelling and lifetime.
    Tween& Value(GameObject* owner, float from, float to, float duration);
    /// World position.
    Tween& Move(GameObject& target, Vec3 to, float duration);
    Tween& MoveLocal(GameObject& target, Vec3 to, float duration);
    Tween& MoveY(GameObject& target, float y, float duration);
    Tween& MoveLocalY(GameObject& target, float y, float duration);
    /// Local scale.
    Tween& Scale(GameObject& target, Vec3 to, float duration);
    Tween& ScaleY(GameObject& target, float y, float duration);
    /// Local rotation about z to `degrees`, the short way round.
    Tween& RotateZ(GameObject& target, float degrees, float duration);
    /// Calls `call` once after `delay`; tied to `owner` when it is given.
    Tween& DelayedCall(GameObject* owner, float delay, TweenCallback call);

    /// Ends every tween and delayed call tied to `owner`.
    void Cancel(GameObject& owner, bool runCompletion = false);
    void Cancel(TweenId id, bool runCompletion = false);
    void CancelAll(bool runCompletion = false);

    bool IsTweening(const GameObject& owner) const;
    bool IsActive(TweenId id) const;
    size_t count() const;

    void Update();
    void AfterUpdate() override { Update(); }

private:
    Tween& Make(TweenKind kind, GameObject* target, float duration);
    void Step(Tween& t);
    template <class Hit>
    void CancelWhere(Hit hit, bool runCompletion);
    void EndForCancel(Tween& t, bool runCompletion);
    void RunCancelled(size_t first);
    static uint64_t OwnerKey(const GameObject* owner) { return reinterpret_cast<uintptr_t>(owner); }
    Tween* FirstOf(const GameObject& owner) const;
    void LinkToOwner(Tween& t);
    void UnlinkFromOwner(Tween& t);
    void Compact();

    const FrameClock& _clock;
    // Every tween ever made; retired ones wait in `_free` to be made again, so that steady play
    // makes tweens without allocating.
    std::vector<std::unique_ptr<Tween>> _storage;
    std::vector<Tween*> _free;
    std::vector<Tween*> _tweens;  // running or ended since the last compaction, in the order made
    std::vector<Tween*> _cancelled;  // completions to run, see RunCancelled
    FlatIndex _byOwner{64};          // owner -> its first tween, so that owners cancel at once
    TweenId _nextId = 1;
    int _updateDepth = 0;
};

/// `engine`'s tween service, added to it on first use.
TweenService& Tweens(Engine& engine);
/// The current engine's tween service.
TweenService& Tweens();

}  // namespace hk
