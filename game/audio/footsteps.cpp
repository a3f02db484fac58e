/*
 * Measures how far an actor walks and plays a step each time a stride is full. OnUpdate adds the
 * sideways distance to _travelled only while the actor is grounded, alive and has a move
 * direction, and calls Step once it reaches _stride. Step casts a ray down to find the surface and
 * picks the matching takes.
 */
#include "game/audio/footsteps.h"

#include "game/entities/base_actor.h"
#include "game/entities/layer_utils.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/physics_world.h"

#include <cmath>

namespace hk {

namespace {
// A walk's first step lands this far into a stride.
constexpr float kFirstStep = 0.6f;
}  // namespace

void Footsteps::RegisterType(TypeRegistry& r) {
    r.Component<Footsteps>("Footsteps")
        .Field("_grassSteps", &Footsteps::_grassSteps)
        .Field("_stoneSteps", &Footsteps::_stoneSteps)
        .Field("_woodSteps", &Footsteps::_woodSteps)
        .Field("_volume", &Footsteps::_volume)
        .Field("_stride", &Footsteps::_stride)
        .Field("_actor", &Footsteps::_actor);
}

void Footsteps::OnStart() {
    if (!_actor) _actor = gameObject().GetComponent<BaseActor>();
    _lastX = transform().position().x;
    _travelled = _stride * kFirstStep;
}

void Footsteps::OnUpdate() {
    const BaseActor* actor = _actor.get();
    if (!actor) return;
    const float x = actor->transform().position().x;
    const float moved = std::abs(x - _lastX);
    // Updated before the early returns, so distance covered in the air or without a move direction
    // is not counted later.
    _lastX = x;
    const bool grounded = actor->_isGrounded();
    const bool landed = grounded && !_wasGrounded;
    _wasGrounded = grounded;
    if (landed) _travelled = 0;
    if (!grounded || actor->_moveDir == 0 || !actor->_isAlive()) {
        // Standing still caps the count: at the default stride of 0.9 the cap is 0.54, so walking
        // on needs at least 0.36 more.
        if (!grounded || actor->_moveDir == 0) _travelled = landed ? 0 : std::min(_travelled, _stride * kFirstStep);
        return;
    }
    _travelled += moved;
    if (_travelled < _stride) return;
    // One step at most per frame: 2.0 travelled leaves 0.2 towards the next.
    _travelled = std::fmod(_travelled, _stride);
    Step();
}

void Footsteps::Step() {
    AudioManager* audio = AudioManager::Instance.get();
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!audio || !world) return;
    const Vec3 feet = _actor->transform().position();
    // The ray starts 0.2 above the feet and reaches 0.4 below them; with no hit the step is
    // dropped and not counted.
    const auto hit = world->Raycast({feet.x, feet.y + 0.2f}, {0, -1}, 0.6f, LayerUtils::DEFAULT_MASK());
    if (!hit || !hit->collider) return;
    _lastSurface = GroundSurface::Under(*hit->collider, hit->point);
    const std::vector<SoundClip>& takes = _lastSurface == GroundSurface::Kind::Stone ? _stoneSteps
                                          : _lastSurface == GroundSurface::Kind::Wood ? _woodSteps
                                                                                      : _grassSteps;
    ++_steps;
    audio->PlayOneShot(takes.empty() ? _grassSteps : takes, _volume);
}

}  // namespace hk
