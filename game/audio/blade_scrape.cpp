/*
 * Turns sliding contacts into repeated scrape sounds. In each physics step OnCollisionStay keeps
 * the fastest slide among the contacts, and OnFixedUpdate folds it into _heldSlide before the next
 * step's reports. OnUpdate takes the larger of the two, clears both, and plays while the hinge's
 * motor is in use, the slide is fast enough and _timer has run out.
 */
#include "game/audio/blade_scrape.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collision.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hk {

void BladeScrape::RegisterType(TypeRegistry& r) {
    r.Component<BladeScrape>("BladeScrape")
        .Field("_scrapeSfx", &BladeScrape::_scrapeSfx)
        .Field("_volume", &BladeScrape::_volume)
        .Field("_minSlide", &BladeScrape::_minSlide)
        .Field("_fullSlide", &BladeScrape::_fullSlide)
        .Field("_interval", &BladeScrape::_interval)
        .Field("_hinge", &BladeScrape::_hinge)
        .Field("_body", &BladeScrape::_body);
}

void BladeScrape::OnStart() {
    if (!_hinge) _hinge = gameObject().GetComponent<HingeJoint>();
    if (!_body) _body = gameObject().GetComponent<RigidBody>();
}

void BladeScrape::OnCollisionStay(const Collision& collision) {
    const RigidBody* body = _body.get();
    if (!body) return;
    // The blade's own speed at each contact, less the other body's, along the surface.
    const Vec2 centre = body->worldCenterOfMass();
    const float spin = body->angularVelocity() * std::numbers::pi_v<float> / 180;
    const Vec2 other = collision.rigidBody ? collision.rigidBody->velocity() : Vec2(0, 0);
    for (int i = 0; i < collision.contactCount; ++i) {
        const ContactPoint& c = collision.GetContact(i);
        const Vec2 r = c.point - centre;
        // Adds the turn about the centre to the linear velocity: at 180 degrees a second, a
        // contact one unit below the centre gains about 3.14 along a level floor.
        const Vec2 v = body->velocity() + Vec2(-spin * r.y, spin * r.x) - other;
        const Vec2 along(-c.normal.y, c.normal.x);
        _slide = std::max(_slide, std::abs(v.x * along.x + v.y * along.y));
    }
}

void BladeScrape::OnFixedUpdate() {
    // This step's contacts are reported after it; what the step before saw is kept for the frame.
    _heldSlide = std::max(_heldSlide, _slide);
    _slide = 0;
}

void BladeScrape::OnUpdate() {
    const float slide = std::max(_heldSlide, _slide);
    _heldSlide = _slide = 0;
    _lastSlide = slide;
    const HingeJoint* hinge = _hinge.get();
    _scraping = hinge && hinge->useMotor() && slide >= _minSlide;
    // Runs down even while quiet, so a short lift-off cannot bring scrapes closer together than
    // _interval.
    if (_timer > 0) _timer -= Time::DeltaTime();
    if (!_scraping || _timer > 0) return;
    AudioManager* audio = AudioManager::Instance.get();
    if (!audio) return;
    // With the default speeds a slide of 3.5 gives 0.5, so 0.675 of _volume is used; the floor on
    // the divisor avoids dividing by zero when both speeds are equal.
    const float loud = std::clamp((slide - _minSlide) / std::max(_fullSlide - _minSlide, 1e-3f), 0.0f, 1.0f);
    audio->PlayOneShot(_scrapeSfx, _volume * (0.35f + 0.65f * loud));
    ++_scrapes;
    _timer = _interval;
}

}  // namespace hk
