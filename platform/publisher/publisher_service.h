#pragma once
// The publisher's services as the game sees them. On phones a publisher wraps the game in its
// shell: a consent dialog, interstitial advertisements and pages of its own, and a play-time
// compliance service. A desktop build has no publisher: Get() then gives the null service,
// which does nothing, so a desktop player never meets an advertisement or a consent dialog.
// A publisher's build adds its own implementation as the engine's service; `--publisher local`
// adds LocalPublisherService, a stand-in for trying the shell out.

#include "platform/core/engine_service.h"

#include <string>

namespace hk {

class PublisherShell;

class PublisherService : public EngineService {
public:
    /// The current engine's publisher service, else the null service.
    static PublisherService& Get();

    /// Whether the game shows the publisher's shell (the consent dialog, the links to its
    /// pages). False for the null service.
    virtual bool hasShell() const = 0;
    /// The publisher's consent notice in its own wording, which comes with its service; empty
    /// where it supplies none.
    virtual std::string ConsentNotice() const { return {}; }

    // Each passes the publisher no arguments.
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowMoreGames() = 0;
    virtual void ShowCustomerService() = 0;
    virtual void ShowPrivacyPolicy() = 0;

    /// The level data's shell was created; it lasts as long as its scene. A publisher that
    /// draws its own panels ignores it.
    virtual void AttachShell(PublisherShell& /*shell*/) {}
};

}  // namespace hk
