/*
 * Throws paper pieces from two mirrored corners and animates them by hand. Burst waits out the
 * delay and calls Shoot, which fills entries of _live; OnUpdate then moves, turns and fades them
 * until their age reaches their life. Spent pieces are switched off rather than destroyed, and the
 * next Shoot takes them over, so _live grows only when a shot needs more pieces than it can reuse.
 */
#include "game/ui/confetti_burst.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/tween/tween_service.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

void ConfettiBurst::RegisterType(TypeRegistry& r) {
    r.Component<ConfettiBurst>("ConfettiBurst")
        .Field("_pieces", &ConfettiBurst::_pieces)
        .Field("_colors", &ConfettiBurst::_colors)
        .Field("_count", &ConfettiBurst::_count).AtLeast(0).AtMost(ConfettiBurst::kMaxCount)
        .Field("_lifetime", &ConfettiBurst::_lifetime)
        .Field("_minSpeed", &ConfettiBurst::_minSpeed)
        .Field("_maxSpeed", &ConfettiBurst::_maxSpeed)
        .Field("_gravity", &ConfettiBurst::_gravity)
        .Field("_size", &ConfettiBurst::_size)
        .Field("_delay", &ConfettiBurst::_delay)
        .Field("_corner", &ConfettiBurst::_corner)
        .Operation("Burst", &ConfettiBurst::Burst);
}

int ConfettiBurst::liveCount() const {
    return static_cast<int>(std::count_if(_live.begin(), _live.end(), [](const Piece& p) { return p.age < p.life; }));
}

void ConfettiBurst::Burst() {
    if (_delay <= 0) {
        Shoot();
        return;
    }
    // The call has no owner to cancel it, so the reference is checked in case this component is
    // gone by then.
    Ref<ConfettiBurst> self(this);
    Tweens().DelayedCall(nullptr, _delay, [self] {
        if (self) self->Shoot();
    }).SetUnscaled();
}

void ConfettiBurst::Shoot() {
    const Vec2 reach = _corner;
    const float pi = std::numbers::pi_v<float>;
    // This cursor only moves forward, so no piece is handed out twice in one shot. Pieces still in
    // flight are taken as well: a second burst of 90 restarts the first 90 instead of adding more.
    size_t reuse = 0;
    for (int i = 0; i < _count; ++i) {
        const bool left = i % 2 == 0;
        Piece* piece = nullptr;
        while (reuse < _live.size() && !piece) {
            if (_live[reuse].object) piece = &_live[reuse];
            ++reuse;
        }
        if (!piece) {
            GameObject* go = Engine::Current().CreateObject("Confetti", &transform());
            go->AddComponent<RectTransform>();
            Image* image = go->AddComponent<Image>();
            // Keeps the falling pieces from catching clicks meant for the buttons beneath.
            image->SetRaycastTarget(false);
            _live.push_back({Ref<GameObject>(go), Ref<Image>(image), {}, {}, 0, 0, 0, 0, {}});
            piece = &_live.back();
            // Steps past the piece just added, which the next round would otherwise pick up again.
            reuse = _live.size();
        }
        // Up and in from each corner, fanned so the two sprays cross above the middle.
        const float angle = (left ? 62.0f : 118.0f) * pi / 180.0f + _random.Range(-0.3f, 0.3f);
        const float speed = _random.Range(_minSpeed, _maxSpeed);
        piece->position = {left ? -reach.x : reach.x, -reach.y};
        piece->velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        piece->age = 0;
        // Lives differ so the pieces do not vanish together: 3.5 s gives 2.625 to 3.5 s.
        piece->life = _lifetime * _random.Range(0.75f, 1.0f);
        piece->flutter = _random.Range(0.0f, 2 * pi);
        piece->flutterSpeed = _random.Range(6.0f, 14.0f);
        piece->color = _colors.empty() ? Color::White() : _colors[static_cast<size_t>(_random.Range(0, static_cast<int>(_colors.size())))];
        Image* image = piece->image.get();
        if (!_pieces.empty()) image->SetSprite(_pieces[static_cast<size_t>(_random.Range(0, static_cast<int>(_pieces.size())))]);
        image->SetColor(piece->color);
        const float aspect = _random.Range(0.45f, 1.0f);
        piece->object->GetComponent<RectTransform>()->sizeDelta = {_size * aspect, _size};
        piece->object->transform().SetLocalPosition(Vec3(piece->position, 0));
        piece->object->SetActive(true);
    }
}

void ConfettiBurst::OnUpdate() {
    const float dt = Time::UnscaledDeltaTime();
    for (Piece& p : _live) {
        if (!p.object || p.age >= p.life) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.object->SetActive(false);
            continue;
        }
        // Paper drags: fast throws slow down quickly, then the pieces sway as they settle.
        p.velocity.y -= _gravity * dt;
        // Exponential decay keeps the drag nearly independent of frame rate; about 30% of the
        // speed is left after one second.
        p.velocity *= std::exp(-1.2f * dt);
        p.flutter += p.flutterSpeed * dt;
        // The sway goes into the position, not the velocity, so it never builds up or gets
        // dragged.
        p.position += p.velocity * dt + Vec2{std::sin(p.flutter) * 40.0f * dt, 0};
        p.object->transform().SetLocalPosition(Vec3(p.position, 0));
        // A spinning flake seen edge-on: its width swings with the flutter.
        p.object->transform().SetLocalScale({std::max(0.15f, std::fabs(std::cos(p.flutter))), 1, 1});
        // Full strength until the last 30% of the life, then linear to zero: with a life of 3 s,
        // the fade starts at 2.1 s and is at one half at 2.55 s.
        const float fade = std::clamp((p.life - p.age) / (0.3f * p.life), 0.0f, 1.0f);
        p.image->SetColor(p.color.WithAlpha(p.color.a * fade));
    }
}

}  // namespace hk
