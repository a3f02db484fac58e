/*
 * When the level scene's component starts, it hides the compliance service's panel if one exists,
 * then switches the log off whether or not there was a panel.
 */
#include "game/flow/game_scene.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/publisher/compliance_service.h"

namespace hk {

void GameScene::RegisterType(TypeRegistry& r) { r.Component<GameScene>("GameScene"); }

void GameScene::OnStart() {
    ComplianceService& compliance = ComplianceService::Get();
    if (GameObject* panel = compliance.loadingPanel()) panel->SetActive(false);
    compliance.SetLogShown(false);
}

}  // namespace hk
