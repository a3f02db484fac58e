/*
 * Finds the publisher and compliance services for callers, who get the current engine's service,
 * or a shared null object when there is no engine or it has no such service.
 */
#include "platform/publisher/compliance_service.h"
#include "platform/publisher/publisher_service.h"

#include "platform/core/engine.h"

namespace hk {

namespace {

class NullPublisherService final : public PublisherService {
public:
    bool hasShell() const override { return false; }
    void ShowInterstitialAd() override {}
    void ShowMoreGames() override {}
    void ShowCustomerService() override {}
    void ShowPrivacyPolicy() override {}
};

class NullComplianceService final : public ComplianceService {
public:
    GameObject* loadingPanel() override { return nullptr; }
    void SetLogShown(bool) override {}
};

}  // namespace

// Looks the service up on each call, so one added to the engine later is found by the next Get();
// a reference kept from before would still be the null service.
PublisherService& PublisherService::Get() {
    static NullPublisherService none;
    Engine* engine = Engine::CurrentOrNull();
    PublisherService* service = engine ? engine->GetService<PublisherService>() : nullptr;
    return service ? *service : none;
}

ComplianceService& ComplianceService::Get() {
    static NullComplianceService none;
    Engine* engine = Engine::CurrentOrNull();
    ComplianceService* service = engine ? engine->GetService<ComplianceService>() : nullptr;
    return service ? *service : none;
}

}  // namespace hk
