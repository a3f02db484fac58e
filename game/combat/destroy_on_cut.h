#pragma once
// A part that a cut hard enough removes: the entity it belongs to dies (a dead one is left
// alone), or, belonging to none, the part's own object goes.
//
// Rules chosen here: a cut that removes it sounds (_cutSfx) and throws dust where it stood; a cut
// too weak, or one on a dead entity's part, is silent here (the weapon's own sound still plays).

#include "game/audio/audio_manager.h"
#include "game/combat/i_cuttable.h"
#include "platform/core/behaviour.h"

#include <vector>

namespace hk {

class TypeRegistry;

class DestroyOnCut : public Behaviour, public ICuttable {
public:
    /// The weakest cut that removes it.
    int _requiredCutLevel = 0;
    std::vector<SoundClip> _cutSfx;
    float _cutVolume = 0.5f;
    static constexpr int CUT_PARTICLES = 14;

    void Cut(int cutLevel) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
