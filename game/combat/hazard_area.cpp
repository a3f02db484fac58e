#include "game/combat/hazard_area.h"

#include "game/characters/particle_manager.h"
#include "game/entities/base_entity.h"
#include "game/player/player_actor.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"

namespace hk {

namespace {
// More than any entity's hit points is a typing slip in the level data.
constexpr float kMostDamage = 1e6f;
}  // namespace

void HazardArea::RegisterType(TypeRegistry& r) {
    r.Component<HazardArea>("HazardArea")
        .Field("_damage", &HazardArea::_damage).AtLeast(0).AtMost(kMostDamage)
        .Field("_sfx", &HazardArea::_sfx)
        .Field("_volume", &HazardArea::_volume).AtLeast(0).AtMost(1);
}

void HazardArea::OnTriggerEnter(Collider& other) {
    BaseEntity* entity = other.gameObject().GetComponentInParent<BaseEntity>();
    if (!entity) return;
    // Feedback only for what can still be hurt: a dead creature sinking through stays quiet.
    if (entity->_isAlive()) {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_sfx, _volume);
        if (ParticleManager* particles = ParticleManager::Instance.get())
            particles->EmitHitParticles(false, other.gameObject().transform().position(), HIT_PARTICLES);
    }
    entity->TakeDamage(_damage, nullptr, true);
    if (auto* player = dynamic_cast<PlayerActor*>(entity)) player->Respawn();
}

}  // namespace hk
