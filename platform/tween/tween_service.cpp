/*
 * Makes tweens and delayed calls, steps them every update and recycles them when they end. Make
 * takes a Tween from _free or allocates one, appends it to _tweens and links it into its owner's
 * list. Running out, being cancelled or losing its object only sets _dead; the tween keeps its
 * place and links until Compact, at the end of the outermost Update, unlinks it and hands it to
 * _free. That is why callbacks may make and cancel tweens while Update walks _tweens.
 */
#include "platform/tween/tween_service.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace hk {

namespace {
// Allows for rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, which
// must still count as reaching 1.
constexpr double kClockTolerance = 1e-7;
}

TweenService::~TweenService() = default;

TweenService& Tweens(Engine& engine) {
    if (auto* tweens = engine.GetService<TweenService>()) return *tweens;
    return *engine.AddService(std::make_unique<TweenService>(engine.clock()));
}

TweenService& Tweens() { return Tweens(Engine::Current()); }

// The returned reference serves only until the tween has ended and been compacted; after that the
// same Tween may be handed out for another call. The id is new each time, so callers that need to
// cancel later should keep that.
Tween& TweenService::Make(TweenKind kind, GameObject* target, float duration) {
    Tween* t;
    if (_free.empty()) {
        _storage.push_back(std::unique_ptr<Tween>(new Tween()));
        t = _storage.back().get();
    } else {
        t = _free.back();
        _free.pop_back();
    }
    t->Begin(_nextId++, kind, target, _clock.frameCount);
    t->_duration = duration > 0 ? duration : 0;
    _tweens.push_back(t);
    t->_owner = target;
    if (target) LinkToOwner(*t);
    return *t;
}

Tween& TweenService::Value(GameObject* owner, float from, float to, float duration) {
    Tween& t = Make(TweenKind::Value, owner, duration);
    t._from = Vec3(from);
    t._to = Vec3(to);
    return t;
}

Tween& TweenService::Move(GameObject& target, Vec3 to, float duration) {
    Tween& t = Make(TweenKind::Move, &target, duration);
    t._to = to;
    return t;
}

Tween& TweenService::MoveLocal(GameObject& target, Vec3 to, float duration) {
    Tween& t = Make(TweenKind::MoveLocal, &target, duration);
    t._to = to;
    return t;
}

Tween& TweenService::MoveY(GameObject& target, float y, float duration) {
    Tween& t = Make(TweenKind::MoveY, &target, duration);
    t._to = Vec3(y);
    return t;
}

Tween& TweenService::MoveLocalY(GameObject& target, float y, float duration) {
    Tween& t = Make(TweenKind::MoveLocalY, &target, duration);
    t._to = Vec3(y);
    return t;
}

Tween& TweenService::Scale(GameObject& target, Vec3 to, float duration) {
    Tween& t = Make(TweenKind::Scale, &target, duration);
    t._to = to;
    return t;
}

Tween& TweenService::ScaleY(GameObject& target, float y, float duration) {
    Tween& t = Make(TweenKind::ScaleY, &target, duration);
    t._to = Vec3(y);
    return t;
}

Tween& TweenService::RotateZ(GameObject& target, float degrees, float duration) {
    Tween& t = Make(TweenKind::RotateZ, &target, duration);
    t._to = Vec3(degrees);
    return t;
}

// The wait is all delay and no duration. The call is held as the completion, so cancelling with
// runCompletion runs it early instead of dropping it.
Tween& TweenService::DelayedCall(GameObject* owner, float delay, TweenCallback call) {
    Tween& t = Make(TweenKind::DelayedCall, owner, 0);
    t.SetDelay(delay);
    t._onComplete = std::move(call);
    return t;
}

void TweenService::EndForCancel(Tween& t, bool runCompletion) {
    t._dead = true;
    if (runCompletion && t._onComplete) _cancelled.push_back(&t);
}

// Entries from `first` up belong to this call. If an outer cancel holds entries 0 and 1 and a
// completion cancels one more tween, the inner call starts at 2, runs that one and shrinks the
// stack back to 2, leaving the outer entries in place.
void TweenService::RunCancelled(size_t first) {
    // `_cancelled` is a stack: a completion's own cancel works above this call's part of it.
    // Retired tweens keep their place until the next compaction, so calling in place is safe.
    const size_t end = _cancelled.size();
    for (size_t i = first; i < end; ++i) _cancelled[i]->_onComplete();
    for (size_t i = first; i < end; ++i) _cancelled[i]->_onComplete.reset();
    _cancelled.resize(first);
}

template <class Hit>
void TweenService::CancelWhere(Hit hit, bool runCompletion) {
    // Retire them all first, so a completion that cancels again finds nothing to run twice.
    const size_t first = _cancelled.size();
    for (Tween* t : _tweens)
        if (!t->_dead && hit(*t)) EndForCancel(*t, runCompletion);
    RunCancelled(first);
}

void TweenService::Cancel(GameObject& owner, bool runCompletion) {
    const size_t first = _cancelled.size();
    // No callback runs during this walk, so the links hold still. The index is keyed by address,
    // and a new object may sit where a destroyed one was while the old tweens await compaction;
    // the _target check keeps them apart.
    for (Tween* t = FirstOf(owner); t; t = t->_nextOfOwner)
        if (!t->_dead && t->_target.get() == &owner) EndForCancel(*t, runCompletion);
    RunCancelled(first);
}

void TweenService::Cancel(TweenId id, bool runCompletion) {
    CancelWhere([id](const Tween& t) { return t._id == id; }, runCompletion);
}

void TweenService::CancelAll(bool runCompletion) {
    CancelWhere([](const Tween&) { return true; }, runCompletion);
}

bool TweenService::IsTweening(const GameObject& owner) const {
    for (const Tween* t = FirstOf(owner); t; t = t->_nextOfOwner)
        if (!t->_dead && t->_target.get() == &owner) return true;
    return false;
}

bool TweenService::IsActive(TweenId id) const {
    return std::any_of(_tweens.begin(), _tweens.end(), [&](const auto& t) { return !t->_dead && t->_id == id; });
}

// Each owner's tweens form a list in the order made, found through `_byOwner`: the first's
// `_prevOfOwner` is the last, so that adding goes at the end at once.
Tween* TweenService::FirstOf(const GameObject& owner) const {
    const size_t* first = _byOwner.Find(OwnerKey(&owner));
    return first ? reinterpret_cast<Tween*>(*first) : nullptr;
}

void TweenService::LinkToOwner(Tween& t) {
    auto [first, made] = _byOwner.TryEmplace(OwnerKey(t._owner), reinterpret_cast<size_t>(&t));
    if (made) {
        t._prevOfOwner = &t;
        return;
    }
    Tween* head = reinterpret_cast<Tween*>(*first);
    Tween* last = head->_prevOfOwner;
    last->_nextOfOwner = &t;
    t._prevOfOwner = last;
    head->_prevOfOwner = &t;
}

// The tween must be linked, since the lookup is used unchecked. With A, B, C, taking out A passes
// its _prevOfOwner (C) to B and makes B the first; taking out C sets A's _prevOfOwner to B.
void TweenService::UnlinkFromOwner(Tween& t) {
    size_t* first = _byOwner.Find(OwnerKey(t._owner));
    Tween* head = reinterpret_cast<Tween*>(*first);
    if (&t == head) {
        if (t._nextOfOwner) {
            t._nextOfOwner->_prevOfOwner = t._prevOfOwner;
            *first = reinterpret_cast<size_t>(t._nextOfOwner);
        } else {
            _byOwner.Erase(OwnerKey(t._owner));
        }
    } else {
        t._prevOfOwner->_nextOfOwner = t._nextOfOwner;
        if (t._nextOfOwner) t._nextOfOwner->_prevOfOwner = t._prevOfOwner;
        else head->_prevOfOwner = t._prevOfOwner;
    }
    t._nextOfOwner = t._prevOfOwner = nullptr;
}

size_t TweenService::count() const {
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return !t->_dead; }));
}

void TweenService::Step(Tween& t) {
    if (t._hasTarget) {
        GameObject* go = t._target.get();
        if (!go || go->isDestroying()) {
            t._dead = true;  // the object went away: end without callbacks
            return;
        }
    }
    // The creation frame counts no time, yet a zero delay passes the check below with nothing
    // elapsed, so such a call fires on its first step.
    const bool fresh = t._createdFrame == _clock.frameCount;
    const double dt = fresh ? 0.0 : (t._unscaled ? _clock.unscaledDeltaTime : _clock.deltaTime);
    t._elapsed += dt;

    if (!t._started) {
        if (t._elapsed + kClockTolerance < t._delay) return;
        t._started = true;
        t.CaptureStart();
        if (t._onStart) {
            t._onStart();  // in place: a retired tween keeps its place until the next compaction
            if (t._dead) return;
        }
    }

    if (t._kind == TweenKind::DelayedCall) {
        t._dead = true;
        if (auto f = std::move(t._onComplete)) f();
        return;
    }

    const double run = std::max(0.0, t._elapsed - t._delay);
    bool finished;
    float progress;
    if (t._cycles == 0) {
        finished = t._duration <= 0 || run + kClockTolerance >= t._duration;
        progress = finished ? 1.0f : static_cast<float>(run / t._duration);
    } else if (t._duration <= 0) {
        finished = t._cycles > 0;
        progress = 0;
    } else {
        // Each cycle is two legs, out and back. With a duration of 0.5 and 2 cycles, a run of 0.6
        // gives legs 1.2, leg 1 and a progress of 1 - 0.2 = 0.8 on the way back; leg 4, at 2.0,
        // finishes. A negative _cycles never finishes by itself.
        const double legs = run / t._duration;
        const auto leg = static_cast<int64_t>(std::floor(legs + kClockTolerance));
        finished = t._cycles > 0 && leg >= 2 * static_cast<int64_t>(t._cycles);
        if (finished) {
            progress = 0;
        } else {
            // The tolerance can push leg just above legs, which makes the difference slightly
            // negative; the clamp turns that into 0.
            const float within = static_cast<float>(std::clamp(legs - static_cast<double>(leg), 0.0, 1.0));
            progress = (leg % 2 == 0) ? within : 1.0f - within;
        }
    }

    t.Apply(Evaluate(t._ease, progress));
    // A tween cancelled while its value was being applied is already dead, and its completion is
    // left to that cancel.
    if (finished && !t._dead) {
        t._dead = true;
        if (auto f = std::move(t._onComplete)) f();
    }
}

void TweenService::Update() {
    ++_updateDepth;
    // Tweens made by callbacks during this update are appended and seen in it too.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween& t = *_tweens[i];  // stays put when a callback makes tweens
        if (!t._dead) Step(t);
    }
    --_updateDepth;
    // Only the outermost update compacts; a callback that calls Update would otherwise shift
    // _tweens under the outer loop's index.
    if (_updateDepth == 0) Compact();
}

void TweenService::Compact() {
    size_t kept = 0;
    for (Tween* t : _tweens) {
        if (t->_dead) {
            if (t->_owner) UnlinkFromOwner(*t);
            t->Retire();
            _free.push_back(t);
        } else {
            _tweens[kept++] = t;
        }
    }
    _tweens.resize(kept);
}

}  // namespace hk
