#include "game/flow/gameplay_utils.h"

#include "game/audio/audio_manager.h"
#include "game/flow/main.h"
#include "platform/core/engine.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"
#include "platform/input/web_page.h"
#include "platform/tween/tween_service.h"

namespace hk {

void GameplayUtils::RegisterType(TypeRegistry& r) {
    r.Class("GameplayUtils").Operation("RestartGame", &GameplayUtils::RestartGame).Operation("OpenWebsite", &GameplayUtils::OpenWebsite);
}

void GameplayUtils::RestartGame(bool clearLaps) {
    Engine& engine = Engine::Current();
    engine.tweens().CancelAll(false);
    if (clearLaps) {
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
    }
    if (Main* main = Main::Instance.get()) GameObject::Destroy(&main->gameObject());
    if (SceneManager* scenes = SceneManager::Find()) scenes->LoadSceneAsync(0, LoadSceneMode::Single);
}

void GameplayUtils::OpenWebsite() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(audio->_uiClickSfx, audio->_clickVolume);
    WebPage::Open(s_websiteAddress);
}

}  // namespace hk
