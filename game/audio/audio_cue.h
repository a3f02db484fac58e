#pragma once
// Plays one of the audio manager's stock sequences at a moment of the run, so the level data
// decides which part of the run has which music: the game music from the start of play, the
// win music on the completion screen. It reaches the manager through AudioManager::Instance,
// which outlives scene loads, so a cue in a reloaded scene still finds the one that plays.

#include "platform/core/behaviour.h"
#include "platform/tween/tween.h"

namespace hk {

class TypeRegistry;

class AudioCue : public Behaviour {
public:
    /// The manager's operation to call: PlayTitle, PlayGameStart, PlayWin, PlayLose or PlayRestart.
    enum class Sequence { Title, GameStart, Win, Lose, Restart };
    /// When: as this object is activated (a screen shown), or as a run starts.
    enum class Moment { Enabled, GameStarted };

    Sequence _sequence = Sequence::GameStart;
    Moment _moment = Moment::Enabled;
    float _volume = 1;
    /// Seconds of game time between the moment and the sequence; a cue whose object goes
    /// inactive in between does not play.
    float _delay = 0;

    /// Plays the sequence now.
    void Play();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStarted();
    void Schedule();

    TweenId _pending{};
};

}  // namespace hk
