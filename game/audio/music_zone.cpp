/*
 * Swaps the game music for the area's own piece on entry and gives it back when the active stage
 * changes. _playingStage holds the whole state: entry records the stage, OnUpdate compares it each
 * frame, and handing back or a new run clears it.
 */
#include "game/audio/music_zone.h"

#include "game/events/event_manager.h"
#include "game/flow/stage_manager.h"
#include "platform/data/type_registry.h"

namespace hk {

namespace {
// Without a stage manager the stage counts as 0, which is still a valid playing stage.
int ActiveStage() { return StageManager::Instance ? StageManager::Instance->_activeStage : 0; }
}  // namespace

void MusicZone::RegisterType(TypeRegistry& r) {
    r.Component<MusicZone>("MusicZone")
        .Field("_music", &MusicZone::_music)
        .Field("_volume", &MusicZone::_volume)
        .Field("_fadeTime", &MusicZone::_fadeTime);
}

void MusicZone::OnEnable() { EventManager::onGameStarted.Register(this, &MusicZone::OnGameStarted); }

void MusicZone::OnDisable() { EventManager::onGameStarted.Unregister(this, &MusicZone::OnGameStarted); }

void MusicZone::OnTriggerEnter(Collider&) {
    if (isPlaying()) return;
    AudioManager* audio = AudioManager::Instance.get();
    // Leaving before the stage is recorded lets a later entry try again.
    if (!audio) return;
    _playingStage = ActiveStage();
    audio->CrossFadeMusic(_music, _volume, _fadeTime);
}

void MusicZone::OnUpdate() {
    if (isPlaying() && ActiveStage() != _playingStage) HandBack();
}

void MusicZone::HandBack() {
    _playingStage = -1;
    // The game music returns at full volume over this area's own fade time.
    if (AudioManager* audio = AudioManager::Instance.get()) audio->CrossFadeMusic(audio->_gameMusic, 1, _fadeTime);
}

// The run's own start cue brings the game music in; this only forgets its piece.
void MusicZone::OnGameStarted() { _playingStage = -1; }

}  // namespace hk
