/*
 * Keeps one StageManager alive and carries the reached stage across area changes in a static that
 * the next instance consumes.
 */
#include "game/flow/stage_manager.h"

#include "game/flow/main.h"
#include "platform/core/game_object.h"

#include <algorithm>

namespace hk {

void StageManager::OnCreate() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    SetStage(s_areaStage.value_or(s_resetStage));
    s_areaStage.reset();
}

void StageManager::OnDestroy() {
    // A duplicate destroyed by OnCreate must not clear the real instance.
    if (Instance.get() != this) return;
    Instance.reset();
    // Unloaded by an area transition while the run goes on (a restart destroys Main first).
    if (Main::Instance && !Main::Instance->isDestroying()) s_areaStage = _activeStage;
}

void StageManager::SetStage(int stageNum) {
    const int last = static_cast<int>(_stages.size()) - 1;
    // With three stages, 5 becomes 2; with none, last is -1 and the result is 0.
    _activeStage = std::max(0, std::min(stageNum, last));
    for (int i = 0; i <= last; ++i)
        if (GameObject* stage = _stages[static_cast<size_t>(i)].get()) stage->SetActive(i <= _activeStage);
    // Stage 2 at spacing 30 puts the room at x = 90.
    if (GameObject* room = _dragonRoom.get())
        room->transform().SetPosition({_stageSpacing * static_cast<float>(_activeStage + 1), 0, 0});
}

}  // namespace hk
