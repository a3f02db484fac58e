#pragma once
// A character that stands in the level, plays idle (flavour) animations at random times and
// talks while the player is in its range: entering the trigger area on its own object makes it
// the player controller's interaction target, leaving it announces the exit.
//
// Which colliders reach the range is the physics layers' business; any collider counts.

#include "game/animation/sprite_anim_data.h"
#include "game/characters/i_interactable.h"
#include "game/entities/base_actor.h"
#include "platform/data/asset_ref.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class TypeRegistry;

class BaseNpcActor : public BaseActor, public IInteractable, public ITriggerListener {
public:
    std::vector<AssetRef<SpriteAnimData>> _flavorAnims;
    float _minFlavorAnimTime = 2;
    float _maxFlavorAnimTime = 5;
    std::vector<AssetRef<SpriteAnimData>> _interactAnims;
    /// Seconds to the next flavour animation; 0 at first, so the first one plays at once.
    float _flavorAnimTimer = 0;

    bool CanInteract() override { return true; }
    /// A random interaction animation, then the next line.
    void Interact() override;
    void OnInteractionRangeEntered() override;
    void OnInteractionRangeExited() override;
    void ControlledUpdate() override;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
