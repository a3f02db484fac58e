/*
 * Logs each publisher request with the game time, then has the attached shell show a panel for it.
 * The shell comes from AttachShell; without one, a request is still logged but nothing appears.
 */
#include "platform/publisher/local_publisher_service.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/publisher/publisher_shell.h"

namespace hk {

namespace {
double GameTime() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->clock().time : 0.0;
}
}  // namespace

void LocalPublisherService::AttachShell(PublisherShell& shell) { _shell = &shell; }

// The count rises before it is used, so the first advertisement is #1 in both the log and the
// panel, and requests made without a shell are counted too.
void LocalPublisherService::ShowInterstitialAd() {
    ++_interstitials;
    Log::Info("publisher (local): ShowInterstitialAd() #{} at {:.2f} s", _interstitials, GameTime());
    if (PublisherShell* shell = _shell.get()) shell->ShowInterstitial("ShowInterstitialAd()", _interstitials);
}

void LocalPublisherService::ShowMoreGames() { ShowPage("ShowMoreGames()", "More games"); }

void LocalPublisherService::ShowCustomerService() { ShowPage("ShowCustomerService()", "Customer service"); }

void LocalPublisherService::ShowPrivacyPolicy() { ShowPage("ShowPrivacyPolicy()", "Privacy policy"); }

void LocalPublisherService::ShowPage(std::string_view call, std::string_view name) {
    Log::Info("publisher (local): {} at {:.2f} s", call, GameTime());
    if (PublisherShell* shell = _shell.get()) shell->ShowPage(name);
}

}  // namespace hk
