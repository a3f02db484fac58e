/*
 * Moves the player to a numbered spot in a level. Each point listens for the RespawnPlayer event
 * from creation to destruction, and on start it also calls its own handler with the number Main
 * kept from the transition. Both paths meet in the same number check, so a point with another
 * number does nothing.
 */
#include "game/flow/area_entry_point.h"

#include "game/camera/camera_controller.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/transform.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"

namespace hk {

void AreaEntryPoint::RegisterType(TypeRegistry& r) {
    r.Component<AreaEntryPoint>("AreaEntryPoint")
        .Field("_id", &AreaEntryPoint::_id)
        .Operation("RespawnPlayer", &AreaEntryPoint::RespawnPlayer);
}

void AreaEntryPoint::OnCreate() { EventManager::RespawnPlayer.Register(this, &AreaEntryPoint::RespawnPlayer); }

void AreaEntryPoint::OnDestroy() { EventManager::RespawnPlayer.Unregister(this, &AreaEntryPoint::RespawnPlayer); }

void AreaEntryPoint::OnStart() {
    SceneManager* scenes = SceneManager::Find();
    // Levels load on top of scene 0, which stays active in the running game.
    if (!scenes || scenes->ActiveScene().buildIndex() != 0 || !Main::Instance) return;
    RespawnPlayer(Main::Instance->_entryPointId);
}

void AreaEntryPoint::RespawnPlayer(int targetId) {
    if (targetId != _id) return;
    PlayerController* pc = PlayerController::Instance.get();
    PlayerActor* actor = pc ? pc->_playerActor.get() : nullptr;
    if (!actor) return;
    CameraController* cam = Main::Instance ? Main::Instance->_camController.get() : nullptr;
    if (cam) cam->SetEnabled(false);
    actor->transform().SetPosition(transform().position());
    if (cam) {
        // Snapped after the move, so it lands on the new position.
        cam->SnapToTarget();
        cam->SetEnabled(true);
    }
}

}  // namespace hk
