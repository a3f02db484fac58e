#pragma once
// Something an actor carries and triggers: its weapon or its ability. A use request waits
// _queueCancelTime for the usable to become ready (cooldown over, owner's magic enough) and is
// then served once; a use charges the owner's magic, turns the visual to the owner's facing,
// plays the use sound and both animations, and shows the visual (_model) for _animTime.
//
// Rules chosen here:
// - The animation names are hashed when the object is created (this engine has no editing-time
//   validation of components); at run time only the hashes are read.
// - A usable without an owner can be used: it charges no one and faces right.

#include "game/audio/audio_manager.h"
#include "game/entities/base_entity.h"
#include "platform/core/ref.h"

#include <string>
#include <vector>

namespace hk {

class BaseActor;
class TypeRegistry;

class BaseUsable : public BaseEntity {
public:
    Ref<BaseActor> _owner;
    float _mpCost = 0;
    std::string _ownerAnimId;
    int _ownerAnimIdHash = AnimHash("");
    std::string _animId;
    int _animIdHash = AnimHash("");
    /// Take _animTime from the own animation's length at Init.
    bool _autoAnimTime = true;
    /// How long the visual stays shown after a use; 0 or less never switches it.
    float _animTime = 0.25f;
    float _cooldownTime = 0.25f;
    /// How long a use request waits for the usable to become ready.
    float _queueCancelTime = 0.1f;
    bool _queued = false;
    float _queueCancelTimer = 0;
    bool _handleDirectionalChanges = true;
    std::vector<SoundClip> _sfx;
    float _volume = 0.3f;
    float _cooldownTimer = 0;

    /// Cooldown over and, with an owner, the owner has the magic for _mpCost.
    virtual bool CanUse();
    virtual void Use();
    /// Turns the visual: 0 degrees about the vertical axis facing right, 180 facing left.
    virtual void SetFacing(bool isFacingRight);

    /// The name hashes of _ownerAnimId and _animId.
    void OnValidate();
    void Init() override;
    /// A usable with a timed visual is hidden until it is used.
    void FirstUpdate() override;
    void ControlledUpdate() override;

    void SetOwner(BaseActor* actor);
    /// A use request that waits _queueCancelTime.
    void QueueUsage();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    /// Switches the visual off; what the use's delayed call runs.
    void HideVisual();
};

}  // namespace hk
