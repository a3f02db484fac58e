#pragma once
// The dragon asleep at the end of the open stages: its head rises and its eyes open when the
// knight comes near, it speaks and breathes fire in the end sequence, and it is put back to
// sleep at once, under the fade, when the next stage opens. One per level (Instance).
//
// Rules chosen here:
// - Putting the head to sleep also cancels a rise still running, so the head cannot creep
//   back up after the fade.
// - _swordTriggers index i belongs to stage i; before the first frame those of the stages
//   before the active one are spent.

#include "game/audio/audio_manager.h"
#include "game/animation/anim_hash.h"
#include "game/characters/base_npc_actor.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/render/sprite.h"

#include <vector>

namespace hk {

class SpriteAnimator;
class SpriteRenderer;
class SwordTrigger;
class TypeRegistry;

class Dragon : public BaseNpcActor {
public:
    static constexpr int ANIM_ID_FIRE_START = AnimHash("FireStart");
    static constexpr float WAKE_SHAKE_INTENSITY = 0.25f;
    static inline Ref<Dragon> Instance;

    Ref<SpriteRenderer> _headSpriteRenderer;
    Ref<GameObject> _head;
    AssetRef<Sprite> _asleepSprite;
    AssetRef<Sprite> _awakeSprite;
    float _wakeSfxVolume = 0.15f;
    std::vector<SoundClip> _wakeSfx;
    Ref<SpriteAnimator> _fireAnimator;
    float _fireSfxVolume = 0.5f;
    std::vector<SoundClip> _fireSfx;
    Ref<GameObject> _eyes;
    float _headTransitionTime = 2;
    float _eyesAwakeScale = 0.25f;
    float _eyesSleepScale = 0.1f;
    float _headSleepPosition = -6.5f;
    std::vector<Ref<SwordTrigger>> _swordTriggers;

    Dragon() {
        _minFlavorAnimTime = 2;
        _maxFlavorAnimTime = 5;
    }

    void SetEyeScale(float scale);
    /// Wake sound, head up and eyes open over _headTransitionTime, camera shake.
    void MoveHeadToWakePosition();
    /// At once: head down, asleep picture, eyes shut.
    void MoveHeadToSleepPosition();
    void StartFire();
    void StopFire();
    void SetHeadSprite(const AssetRef<Sprite>& sprite);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace hk
