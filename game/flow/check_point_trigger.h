#pragma once
// A checkpoint: a trigger area along the level. Touching it makes it the place the
// checkpoint key returns the player to, lights its post and particles and plays one of its
// sounds. One checkpoint is active at a time; a level's start checkpoint activates itself,
// silently the first time, before its first frame.
//
// Rules:
// - Which colliders reach the trigger is the physics layers' business; the checkpoint takes
//   whatever enters.
// - Touching the active checkpoint again does nothing, even after a respawn switched its
//   particles off: s_activeCheckPoint still names it until another one activates.
// - The post shows `_litSprite` while its particles glow and `_unlitSprite` otherwise (each
//   optional; `_post` unset means the first sprite renderer on this object or its children).
// - Without a player controller or audio manager the steps that need them are skipped.
// - `_flame` (optional) is on while the post is lit. Lighting it (not the start checkpoint's
//   silent first lighting) also throws `_burstParticles` embers and plays the cue a player
//   notices: `_lightFlash` swells and fades over `_lightCueTime`, and `_lightText` rises over
//   the brazier and fades. Both are optional.
// - A checkpoint with an `_entryPointId` of its own (0 or more; an area entry point of that id
//   stands by it) makes it Main's entry point when it lights: a respawn (a hazard's) then brings
//   the knight back to the brazier lit last instead of the area's way in. Leaving the area sets
//   the entry point anew.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/physics/trigger_listener.h"

#include <vector>

namespace hk {

class ParticleEmitter;
class SpriteRenderer;
class TextUI;
struct Sprite;
class TypeRegistry;

class CheckPointTrigger : public Behaviour, public ITriggerListener {
public:
    static constexpr int BURST_PARTICLES = 4;
    static constexpr float CUE_RISE = 0.6f;  // world units the text rises

    /// The checkpoint activated last; cleared only when that checkpoint is destroyed.
    static inline Ref<CheckPointTrigger> s_activeCheckPoint;

    bool _isStart = false;
    /// At its first frame this checkpoint also becomes the player's respawn position.
    bool _debug = false;
    Ref<ParticleEmitter> _particleSystem;
    float _sfxVolume = 1;
    std::vector<SoundClip> _sfx;
    bool _startSfxSkipComplete = false;
    Ref<SpriteRenderer> _post;
    AssetRef<Sprite> _litSprite;
    AssetRef<Sprite> _unlitSprite;
    Ref<GameObject> _flame;
    int _burstParticles = BURST_PARTICLES;
    Ref<SpriteRenderer> _lightFlash;
    Ref<TextUI> _lightText;
    float _lightCueTime = 0.8f;
    /// The entry point a respawn uses once this is lit; -1: none (the area's way in stays).
    int _entryPointId = -1;

    /// Makes this the active checkpoint: the checkpoint position, a sound, the burst.
    void Activate();
    /// Switches the particles off and the post's light; s_activeCheckPoint stays.
    void Deactivate();
    bool isLit() const { return _lit; }

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowLit(bool lit);
    void PlayLightCue();

    bool _lit = false;
    Vec3 _textRest{0, 0, 0};  // where the level put the text
};

}  // namespace hk
