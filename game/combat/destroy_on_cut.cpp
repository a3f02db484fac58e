/*
 * Cut tests strength first, then the owner, so a refused cut leaves no sound or dust.
 */
#include "game/combat/destroy_on_cut.h"

#include "game/characters/particle_manager.h"
#include "game/entities/base_entity.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void DestroyOnCut::RegisterType(TypeRegistry& r) {
    r.Component<DestroyOnCut>("DestroyOnCut")
        .Field("_requiredCutLevel", &DestroyOnCut::_requiredCutLevel).AtLeast(0).AtMost(100)
        .Field("_cutSfx", &DestroyOnCut::_cutSfx)
        .Field("_cutVolume", &DestroyOnCut::_cutVolume).AtLeast(0).AtMost(1)
        .Operation("Cut", &DestroyOnCut::Cut);
}

void DestroyOnCut::Cut(int cutLevel) {
    // Equal strength is enough: with _requiredCutLevel 3, a cut of 2 stops here and a cut of 3
    // goes on.
    if (cutLevel < _requiredCutLevel) return;
    BaseEntity* entity = gameObject().GetComponentInParent<BaseEntity>();
    // A killed actor stays in the scene while its death tweens run; without this test a second cut
    // would start Kill again.
    if (entity && !entity->_isAlive()) return;
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_cutSfx, _cutVolume);
    if (ParticleManager* particles = ParticleManager::Instance.get())
        particles->EmitDeathParticles(transform().position(), CUT_PARTICLES);
    if (entity) entity->Kill();
    else GameObject::Destroy(&gameObject());
}

}  // namespace hk
