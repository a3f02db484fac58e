/*
 * Plays one looping ambience per stage over two slots, front coming in and back going out. Each
 * frame Wanted picks a stage or -1 for quiet, Switch rearranges the slots when that differs from
 * the current stage, the levels step along their fades, and Apply turns levels into source
 * volumes. A slot keeps its clip until Silence stops it and gives the samples back.
 */
#include "game/audio/stage_ambience.h"

#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace hk {

void StageAmbience::RegisterType(TypeRegistry& r) {
    r.Component<StageAmbience>("StageAmbience")
        .Field("_stageSounds", &StageAmbience::_stageSounds)
        .Field("_stageStarts", &StageAmbience::_stageStarts)
        .Field("_stageVolumes", &StageAmbience::_stageVolumes)
        .Field("_volume", &StageAmbience::_volume)
        .Field("_fadeTime", &StageAmbience::_fadeTime)
        .Field("_fadeOutTime", &StageAmbience::_fadeOutTime)
        .Field("_edgeMargin", &StageAmbience::_edgeMargin)
        .Field("_sourceA", &StageAmbience::_sourceA)
        .Field("_sourceB", &StageAmbience::_sourceB)
        .Field("_listener", &StageAmbience::_listener);
}

void StageAmbience::OnCreate() {
    _front.source = _sourceA;
    _back.source = _sourceB;
    for (Slot* slot : {&_front, &_back})
        if (AudioSource* s = slot->source.get()) s->SetLoop(true);
}

int StageAmbience::StageAt(float x) const {
    int stage = 0;
    // The last start at or before x wins, which relies on ascending order: with starts 0, 40, 90,
    // x 50 gives 1. Entry 0 is never compared, since stage 0 is the default.
    for (size_t i = 1; i < _stageStarts.size(); ++i)
        if (x >= _stageStarts[i]) stage = static_cast<int>(i);
    return stage;
}

int StageAmbience::Wanted() const {
    const Main* main = Main::Instance.get();
    if (!main || main->_state != Main::GameState::Game || main->_isLoading()) return -1;
    const GameObject* who = _listener.get();
    if (!who)
        if (const PlayerController* pc = PlayerController::Instance.get())
            if (const PlayerActor* knight = pc->_playerActor.get()) who = &knight->gameObject();
    if (!who) return -1;
    // Past the active stage is the dragon's room, which belongs to it.
    const int last = StageManager::Instance ? StageManager::Instance->_activeStage : static_cast<int>(_stageStarts.size());
    // Both the position and the margin probes are capped, so they compare like with like. Without
    // a StageManager the cap is the list's size, above any index StageAt gives.
    auto at = [&](float x) { return std::min(StageAt(x), last); };
    const float x = who->transform().position().x;
    const int stage = at(x);
    // The stage it leaves holds while it is still within the margin.
    if (_stage >= 0 && (at(x - _edgeMargin) == _stage || at(x + _edgeMargin) == _stage)) return _stage;
    return stage;
}

const SoundClip* StageAmbience::StageSound(int stage) const {
    if (stage < 0 || stage >= static_cast<int>(_stageSounds.size())) return nullptr;
    const SoundClip& clip = _stageSounds[static_cast<size_t>(stage)];
    return clip ? &clip : nullptr;
}

float StageAmbience::StageVolume(int stage) const {
    return stage >= 0 && stage < static_cast<int>(_stageVolumes.size()) ? _stageVolumes[static_cast<size_t>(stage)] : _volume;
}

// Neither early return restarts a loop, and together they keep one clip from sitting in both
// slots, so silencing a slot cannot free samples the other is playing.
void StageAmbience::Switch(int stage) {
    _stage = stage;
    const SoundClip* sound = StageSound(stage);
    const AudioClip* clip = sound ? sound->get() : nullptr;
    // Stages that share a clip play on without a fade; only the stage that sets the volume
    // changes. Quiet to quiet ends here too, as both pointers are null.
    if (_front.clip.get() == clip) {
        _front.stage = stage;
        return;
    }
    if (clip && _back.clip.get() == clip) {
        std::swap(_front, _back);
        _front.stage = stage;
        return;
    }
    // There are just two slots, so a third loop cuts off whatever was still fading out. After the
    // swap the old front fades in back, and front is empty.
    Silence(_back);
    std::swap(_front, _back);
    _front.level = 0;
    _front.stage = stage;
    AudioSource* source = _front.source.get();
    // For a quiet stage front stays without a clip while back fades out.
    if (!sound || !source) return;
    _front.clip = sound->shared();
    // Zero volume before Play keeps the source's previous volume from being heard at the start.
    source->SetVolume(0);
    source->SetClip(_front.clip);
    source->Play();
}

void StageAmbience::Silence(Slot& slot) {
    if (AudioSource* s = slot.source.get()) s->Stop();
    // A loop is seconds of stereo samples: a stage left behind gives them back.
    if (slot.clip)
        if (AudioService* audio = gameObject().engine().GetService<AudioService>()) audio->ReleaseSamples(*slot.clip);
    slot.clip.reset();
}

void StageAmbience::Apply(Slot& slot, bool muted) const {
    AudioSource* source = slot.source.get();
    if (!source) return;
    if (source->enabled() == muted) source->SetEnabled(!muted);
    if (!slot.clip) return;
    const AudioManager* audio = AudioManager::Instance.get();
    const float sfx = audio ? audio->_globalSfxVolume : 1;
    // Equal power: two beds of noise keep their loudness through the cross-fade.
    const float gain = std::sin(slot.level * std::numbers::pi_v<float> / 2);
    if (const float volume = sfx * StageVolume(slot.stage) * gain; volume != source->volume()) source->SetVolume(volume);
}

void StageAmbience::OnUpdate() {
    if (const int wanted = Wanted(); wanted != _stage) Switch(wanted);
    // A fade time of 0 finishes in one frame instead of dividing by zero.
    auto step = [](float time) { return time > 0 ? Time::DeltaTime() / time : 1.0f; };
    if (_front.clip) _front.level = std::min(1.0f, _front.level + step(_fadeTime));
    if (_back.clip) {
        // Switch has already set the new stage, so -1 here means falling quiet, which has its own
        // fade time.
        _back.level = std::max(0.0f, _back.level - step(_stage < 0 ? _fadeOutTime : _fadeTime));
        if (_back.level <= 0) Silence(_back);
    }
    const bool muted = AudioManager::Instance && AudioManager::Instance->_mute;
    Apply(_front, muted);
    Apply(_back, muted);
}

// Everything goes back to quiet at once, without a fade, so after enabling again the first wanted
// stage starts as new.
void StageAmbience::OnDisable() {
    for (Slot* slot : {&_front, &_back}) {
        Silence(*slot);
        slot->level = 0;
        slot->stage = -1;
    }
    _stage = -1;
}

}  // namespace hk
