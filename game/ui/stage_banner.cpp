/*
 * Works out which area the knight stands in and fades that area's name in and out, with an
 * optional plate behind it. Each late update turns the knight's x into an area number and keeps it
 * in `_area`. A change during the run is announced at once, while the game-start event announces
 * the stored area after a delay.
 */
#include "game/ui/stage_banner.h"

#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/image_ui.h"
#include "game/ui/text_ui.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"

namespace hk {

void StageBanner::RegisterType(TypeRegistry& r) {
    r.Component<StageBanner>("StageBanner")
        .Field("_text", &StageBanner::_text)
        .Field("_plate", &StageBanner::_plate)
        .Field("_stageStarts", &StageBanner::_stageStarts)
        .Field("_stageNames", &StageBanner::_stageNames)
        .Field("_roomName", &StageBanner::_roomName)
        .Field("_placeName", &StageBanner::_placeName)
        .Field("_showDelay", &StageBanner::_showDelay)
        .Field("_showTime", &StageBanner::_showTime)
        .Field("_fadeTime", &StageBanner::_fadeTime)
        .Field("_margin", &StageBanner::_margin);
}

void StageBanner::OnCreate() {
    Instance = this;
    EventManager::onGameStarted.Register(this, &StageBanner::OnGameStarted);
}

void StageBanner::OnDestroy() {
    EventManager::onGameStarted.Unregister(this, &StageBanner::OnGameStarted);
    if (Instance.get() == this) Instance.reset();
}

// `stage` counts from 0, so 1 reads "Stage 2". An index outside `_stageNames` or an empty name
// leaves just the number.
std::string StageBanner::StageTitle(int stage) const {
    std::string title = "Stage " + std::to_string(stage + 1);
    if (stage >= 0 && stage < static_cast<int>(_stageNames.size()) && !_stageNames[static_cast<size_t>(stage)].empty())
        title += " \u00b7 " + _stageNames[static_cast<size_t>(stage)];
    return title;
}

// With three stage names, 0 to 2 are stages, 3 the room and 4 the place. The last two are tested
// first, or they would be titled as stages.
std::string StageBanner::AreaName(int area) const {
    if (area == placeArea()) return _placeName;
    if (area == roomArea()) return _roomName;
    return area >= 0 ? StageTitle(area) : std::string();
}

int StageBanner::AreaAt(float x) const {
    if (_stageStarts.empty()) return placeArea();
    int stage = 0;
    // The last match wins, so the starts must ascend. The first is not tested: any x left of it
    // still counts as stage 0.
    for (size_t i = 1; i < _stageStarts.size(); ++i)
        if (x >= _stageStarts[i]) stage = static_cast<int>(i);
    if (const StageManager* stages = StageManager::Instance.get(); stages && !_roomName.empty())
        if (stage > stages->_activeStage) return roomArea();
    return stage;
}

void StageBanner::OnLateUpdate() {
    const PlayerController* pc = PlayerController::Instance.get();
    const PlayerActor* knight = pc ? pc->_playerActor.get() : nullptr;
    if (!knight) return;
    const float x = knight->transform().position().x;
    const int here = AreaAt(x);
    // With a join at 40 and a margin of 0.5, x = 40.3 still probes 39.8 in the old stage and
    // waits; 40.5 counts.
    if (here == _area || AreaAt(x - _margin) != here || AreaAt(x + _margin) != here) return;
    // Stored even when nothing is announced, so OnGameStarted has an area to name.
    _area = here;
    // Back from another scene the run is under way: this scene's first look is news too.
    const Main* main = Main::Instance.get();
    if (main && main->_state == Main::GameState::Game && !main->gameStartedThisFrame()) Announce(0);
}

void StageBanner::OnGameStarted() { Announce(_showDelay); }

void StageBanner::Announce(float delay) {
    TextUI* text = _text.get();
    if (!text || _area == NO_AREA) return;
    text->SetText(AreaName(_area));
    const float hold = _showTime;
    const float fade = _fadeTime;
    Ref<TextUI> label(text);
    // The hold is passed as the fade-out's delay: by default 0.5 s in, 2.5 s shown, 0.5 s out.
    text->FadeIn(fade, delay, [label, fade, hold] {
        if (label) label->FadeOut(fade, hold, nullptr);
    });
    if (ImageUI* plate = _plate.get()) {
        Ref<ImageUI> back(plate);
        plate->FadeIn(fade, delay, [back, fade, hold] {
            if (back) back->FadeOut(fade, hold, nullptr);
        });
    }
}

}  // namespace hk
