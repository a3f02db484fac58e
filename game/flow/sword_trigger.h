#pragma once
// One of the dragon's triggers, one per stage. The first collider to enter a ready trigger while
// no end sequence runs completes the stage: on an ordinary stage the dragon speaks, burns the
// knight, and under a fade the knight starts again with a longer sword on the next stage; on the
// last stage the dragon roars and the run ends.
//
// Rules chosen here:
// - Outside practice the trigger's achievement is unlocked when its sequence starts.
// - Which colliders reach the trigger is the physics layers' business (only the blade, in our
//   levels); any collider counts.
// - Missing collaborators (dragon, player, fader, camera, blacksmith, audio) skip their steps.

#include "game/audio/audio_manager.h"
#include "game/flow/achievement_id.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/physics/trigger_listener.h"
#include "platform/render/sprite.h"
#include "platform/core/routine.h"

#include <string>

namespace hk {

class TutorialTrigger;
class TypeRegistry;

class SwordTrigger : public Behaviour, public ITriggerListener {
public:
    /// Waits of the sequence, seconds of game time.
    static constexpr float HIT_WAIT = 0.5f;
    static constexpr float LINE_WAIT = 2;
    static constexpr float ROAR_WAIT = 1;
    static constexpr float FIRE_WAIT = 2;
    static constexpr float ROAR_SHAKE_TIME = 2;
    static constexpr float ROAR_SHAKE_INTENSITY = 0.25f;

    AchievementId _achievementId = AchievementId::COMPLETE_STAGE_1;
    /// A prompt completed when the trigger fires (the one telling how to reach the dragon).
    Ref<TutorialTrigger> _tutorial;
    float _fadeTime = 0.5f;
    float _eyeScale = 0.25f;
    AssetRef<Sprite> _headSprite;
    float _sfxVolume = 0;
    SoundClip _sfx;
    std::string _dialog;
    float _dialogVolume = 0.15f;
    SoundClip _dialogSfx;
    std::string _blackSmithDialog;
    float _blackSmithDialogVolume = 0.15f;
    SoundClip _blackSmithDialogSfx;
    /// Fired; never fires twice in one game.
    bool _activated = false;

    void OnTriggerEnter(Collider& other) override;
    Routine DoEndSequence();

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
