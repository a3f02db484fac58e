/*
 * Acts on the shell attached last: AttachShell stores it and turns its loading panel on, and
 * loadingPanel() later looks the panel up through that reference, giving null while there is no
 * shell or the shell has no panel.
 */
#include "platform/publisher/local_compliance_service.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/publisher/publisher_shell.h"

namespace hk {

void LocalComplianceService::AttachShell(PublisherShell& shell) {
    _shell = &shell;
    _logShown = true;
    if (shell._loadingPanel) shell._loadingPanel->SetActive(true);
}

GameObject* LocalComplianceService::loadingPanel() {
    PublisherShell* shell = _shell.get();
    GameObject* panel = shell ? shell->_loadingPanel.get() : nullptr;
    Log::Info("compliance (local): loadingPanel() gives {}", panel ? "the shell's panel" : "none");
    return panel;
}

void LocalComplianceService::SetLogShown(bool shown) {
    _logShown = shown;
    Log::Info("compliance (local): SetLogShown({})", shown);
}

}  // namespace hk
