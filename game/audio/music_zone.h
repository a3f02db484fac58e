#pragma once
// A trigger area with music of its own (the dragon's room): the first entry on a stage
// cross-fades to its music, and when the stage moves on (the respawn after the end sequence)
// or a new run starts, the game music comes back.
//
// Rules chosen here:
// - Entering again while its music plays changes nothing, so walking in and out of the area
//   never restarts the piece.
// - The last stage has no stage after it: the ending's own music takes over from there.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/physics/trigger_listener.h"

namespace hk {

class TypeRegistry;

class MusicZone : public Behaviour, public ITriggerListener {
public:
    SoundClip _music;
    float _volume = 1;
    float _fadeTime = 1.5f;

    /// Whether this area's music is the one it asked for last (and not yet handed back).
    bool isPlaying() const { return _playingStage >= 0; }

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnGameStarted();
    void HandBack();

    /// The stage on which its music started; -1 while the game music plays.
    int _playingStage = -1;
};

}  // namespace hk
