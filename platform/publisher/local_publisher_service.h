#pragma once
// A stand-in for a publisher, for trying the shell out on a desktop (`--publisher local`):
// the shell's consent dialog and links show, each interstitial is a full-screen panel of ours
// naming the call, each page a placeholder panel, and every call goes to the log. Nothing is
// fetched or sent anywhere.

#include "platform/core/ref.h"
#include "platform/publisher/publisher_service.h"

#include <string_view>

namespace hk {

class LocalPublisherService : public PublisherService {
public:
    bool hasShell() const override { return true; }
    void ShowInterstitialAd() override;
    void ShowMoreGames() override;
    void ShowCustomerService() override;
    void ShowPrivacyPolicy() override;
    void AttachShell(PublisherShell& shell) override;

    /// Interstitials asked for since the start.
    int interstitials() const { return _interstitials; }

private:
    void ShowPage(std::string_view call, std::string_view name);

    Ref<PublisherShell> _shell;
    int _interstitials = 0;
};

}  // namespace hk
