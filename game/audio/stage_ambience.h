#pragma once
// The air of the level: a looping ambience for each stage, chosen by where the knight stands,
// cross-faded over two sources of its own as the knight walks from one stage into the next.
//
// Rules chosen here:
// - It sounds only while a run is on (not on the title, not once the run has ended, not while a
//   transition covers the screen): the same moments the stage music plays.
// - Beyond the active stage lies the dragon's room, which keeps that stage's air.
// - A new stage counts once the knight is `_edgeMargin` inside it, so a knight vaulting to and
//   fro over an edge does not flip the sound back and forth.
// - Walking back into the stage that is still fading out brings its loop back up where it is,
//   without starting it again.
// - Its sources follow the audio manager's mute, and their volume follows the effects setting
//   as any effect does (once, on the sliders' even steps), read every frame, so a slider moved
//   in the pause screen is heard at once.
// - A loop is decoded when played and its samples freed once it has faded out, so a run holds
//   at most two stages' loops in memory and one that never reaches a stage never pays for it.

#include "game/audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <memory>
#include <vector>

namespace hk {

class TypeRegistry;

class StageAmbience : public Behaviour {
public:
    /// One loop per stage, by index; a stage without one is quiet.
    std::vector<SoundClip> _stageSounds;
    /// World x where each stage begins, ascending.
    std::vector<float> _stageStarts;
    /// Each stage's loop volume before the effects setting; a stage past the list uses `_volume`.
    std::vector<float> _stageVolumes;
    float _volume = 0.1f;
    /// Seconds (game time) a loop takes to come in or go out at a stage edge.
    float _fadeTime = 2;
    /// Seconds to fall quiet: short, so a transition's fade to black carries the air out with
    /// it instead of the scene's unloading cutting it off.
    float _fadeOutTime = 0.5f;
    float _edgeMargin = 1;
    Ref<AudioSource> _sourceA;
    Ref<AudioSource> _sourceB;
    /// Whose place picks the stage; the player's knight when unset.
    Ref<GameObject> _listener;

    /// The stage whose loop is (or is coming) in; -1 while quiet.
    int currentStage() const { return _stage; }
    /// The source carrying the current stage's loop, and the one fading the previous out.
    AudioSource* front() const { return _front.source.get(); }
    AudioSource* back() const { return _back.source.get(); }

    /// The stage at world x, by `_stageStarts` alone (0 before the first start).
    int StageAt(float x) const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    struct Slot {
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;  // what it plays; null while stopped
        float level = 0;                  // 0..1 along its fade
        int stage = -1;
    };

    /// The stage whose air should sound now, or -1.
    int Wanted() const;
    void Switch(int stage);
    void Silence(Slot& slot);
    void Apply(Slot& slot, bool muted) const;
    float StageVolume(int stage) const;
    const SoundClip* StageSound(int stage) const;

    Slot _front, _back;
    int _stage = -1;
};

}  // namespace hk
