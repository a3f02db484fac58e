/*
 * Restarts the game, opens the website or manual, and applies knock-back, all through static
 * functions that keep no running state here. The first two are also registered as operations, so
 * they can be called by name. A restart clears what would outlive a scene load, namely static
 * counters and the surviving Main, before it asks for scene 0.
 */
#include "game/flow/gameplay_utils.h"

#include "game/audio/audio_manager.h"
#include "game/entities/base_entity.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"
#include "platform/input/web_page.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_service.h"

namespace hk {

void GameplayUtils::RegisterType(TypeRegistry& r) {
    r.Class("GameplayUtils").Operation("RestartGame", &GameplayUtils::RestartGame).Operation("OpenWebsite", &GameplayUtils::OpenWebsite);
}

void GameplayUtils::RestartGame(bool clearLaps) {
    Engine& engine = Engine::Current();
    Tweens(engine).CancelAll(false);
    if (clearLaps) {
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
    }
    StageManager::s_areaStage.reset();
    // Main survives scene loads, so it has to be destroyed here: while an old one lives, a new
    // Main destroys itself in OnCreate.
    if (Main* main = Main::Instance.get()) GameObject::Destroy(&main->gameObject());
    if (SceneManager* scenes = SceneManager::Find()) scenes->LoadSceneAsync(0, LoadSceneMode::Single);
}

void GameplayUtils::OpenWebsite() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(audio->_uiClickSfx, audio->_clickVolume);
    if (!s_websiteAddress.empty()) {
        WebPage::Open(s_websiteAddress);
        return;
    }
    const std::filesystem::path manual = FindManual();
    if (manual.empty()) Log::Warning("The game's manual is not installed beside it; the README holds the same");
    else WebPage::OpenFile(manual);
}

void GameplayUtils::Push(BaseEntity* target, Vec3 dir, float force, float upForce, bool flatten, bool cancelVel) {
    if (!target) return;
    RigidBody* body = target->_rigidBody.get();
    if (!body) return;
    if (cancelVel) body->SetVelocity({0, 0});
    Vec2 impulse{0, 0};
    if (force != 0) {
        if (flatten) dir.y = 0;
        // A zero vector cannot be normalised. With force 10, direction (3, 4, 0) gives (6, 8), or
        // (10, 0) when flattened; a flattened (0, 1, 0) leaves only upForce.
        if (glm::length(dir) > 0) dir = glm::normalize(dir);
        impulse += Vec2(dir.x, dir.y) * force;
    }
    if (upForce != 0) impulse.y += upForce;
    body->AddImpulse(impulse);
}

}  // namespace hk
