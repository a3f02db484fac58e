#pragma once
// The blade grinding along the level: while the hinge's motor drives the blade and a contact of
// it slides over the ground (the blade's own speed at the contact, along the surface, over
// `_minSlide`), scrapes follow one another every `_interval` seconds, louder the faster it
// slides. A blade that only rests, or pivots on its tip to lift the knight, is quiet.
//
// Lives on the sword's object beside its hinge and rigid body; plays through the audio
// manager, so each scrape varies and follows the effects volume and mute.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/physics/collision_listener.h"

#include <vector>

namespace hk {

class HingeJoint;
class RigidBody;
class TypeRegistry;

class BladeScrape : public Behaviour, public ICollisionListener {
public:
    std::vector<SoundClip> _scrapeSfx;
    float _volume = 0.2f;
    /// Slide speeds, world units a second: quiet under the first, full volume from the second.
    float _minSlide = 1.0f;
    float _fullSlide = 6.0f;
    float _interval = 0.3f;
    Ref<HingeJoint> _hinge;
    Ref<RigidBody> _body;

    /// The fastest slide the last frame saw (0 without a contact).
    float slide() const { return _lastSlide; }
    bool isScraping() const { return _scraping; }
    int scrapes() const { return _scrapes; }

    void OnCollisionEnter(const Collision& collision) override { OnCollisionStay(collision); }
    void OnCollisionStay(const Collision& collision) override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;

private:
    float _slide = 0;      // fastest contact in the last physics step
    float _heldSlide = 0;  // the fastest in the frame's earlier steps
    float _lastSlide = 0;
    bool _scraping = false;
    float _timer = 0;
    int _scrapes = 0;
};

}  // namespace hk
