/*
 * Shows and hides the publisher's panels in the level data and tells whether a press landed on
 * them. OnCreate must run before a panel is shown, since it saves the label texts that
 * ShowInterstitial and ShowPage later fill in. It also hands this shell to both services, which
 * may call back into it.
 */
#include "platform/publisher/publisher_shell.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/publisher/compliance_service.h"
#include "platform/publisher/publisher_service.h"
#include "platform/render/text_label.h"
#include "platform/text/composite_format.h"
#include "platform/ui/ui_event_system.h"

namespace hk {

void PublisherShell::OnCreate() {
    Instance = this;
    // The templates are read from the labels once, here: the Show methods overwrite the label
    // text, so a later reading would find no {0} or {1} left to fill.
    if (_interstitialText) _interstitialTemplate = _interstitialText->text();
    if (_pageTitle) _pageTemplate = _pageTitle->text();
    PublisherService& publisher = PublisherService::Get();
    const bool shown = publisher.hasShell();
    for (const Ref<GameObject>& o : _shellObjects)
        if (o) o->SetActive(shown);
    publisher.AttachShell(*this);
    ComplianceService::Get().AttachShell(*this);
}

void PublisherShell::CloseConsent() {
    if (_consentDialog) _consentDialog->SetActive(false);
}

void PublisherShell::ShowInterstitial(std::string_view call, int number) {
    if (_interstitialText) _interstitialText->SetText(Format(_interstitialTemplate, std::string(call), number).text);
    if (_interstitial) _interstitial->SetActive(true);
}

void PublisherShell::CloseInterstitial() {
    if (_interstitial) _interstitial->SetActive(false);
}

void PublisherShell::ShowPage(std::string_view name) {
    if (_pageTitle) _pageTitle->SetText(Format(_pageTemplate, std::string(name)).text);
    if (_page) _page->SetActive(true);
}

void PublisherShell::ClosePage() {
    if (_page) _page->SetActive(false);
}

// _consentDialog is not compared, so a press on it counts only through _shellObjects.
bool PublisherShell::Owns(const GameObject& object) const {
    if (_interstitial == &object || _page == &object || _loadingPanel == &object) return true;
    for (const Ref<GameObject>& o : _shellObjects)
        if (o == &object) return true;
    return false;
}

bool PublisherShell::TookPointerPress() const {
    // A key pressed in the same frame still counts for the game.
    if (!Input::GetMouseButtonDown(0) || Input::FirstKeyDown() != KeyCode::Mouse0) return false;
    const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>();
    GameObject* hit = ui ? ui->Raycast(Input::MousePosition()) : nullptr;
    // The hit may be a child, such as a label on a panel, so its parents are searched too; without
    // a UI system or a hit, the press stays with the game.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (Owns(t->gameObject())) return true;
    return false;
}

}  // namespace hk
