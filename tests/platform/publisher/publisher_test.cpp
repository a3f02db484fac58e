// The publisher's services: null without a publisher, and the local stand-in drawing its
// panels in the level data's shell.

#include "platform/publisher/compliance_service.h"
#include "platform/publisher/local_compliance_service.h"
#include "platform/publisher/local_publisher_service.h"
#include "platform/publisher/publisher_shell.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/text_label.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// The level data's shell: a consent dialog and a links row, the two stand-in panels with
// their labels, and a loading panel, all made inactive as the level data makes them.
class Shell : public ::testing::Test {
protected:
    // Builds the shell and its panels in one creation batch. The shell's fields are filled in
    // before the batch ends, so whatever it does from then on finds its panels and labels in
    // place. Services that should take part in that start-up must be added before this call.
    void Build() {
        engine.BeginCreationBatch();
        GameObject* root = engine.CreateObject("shell");
        // The panels hang below the active root, so one of them shows as soon as its own flag is
        // switched on, and all of them go when the root is destroyed.
        auto inactive = [&](const char* name) {
            GameObject* o = engine.CreateObject(name, &root->transform());
            o->SetActive(false);
            return o;
        };
        consent = inactive("consent");
        links = inactive("links");
        interstitial = inactive("interstitial");
        page = inactive("page");
        loading = inactive("loading");
        adText = engine.CreateObject("ad text", &interstitial->transform())->AddComponent<TextLabel>();
        // The placeholders are filled on display: the first ad turns this into
        // "ShowInterstitialAd(), call 1".
        adText->SetText("{0}, call {1}");
        pageTitle = engine.CreateObject("page title", &page->transform())->AddComponent<TextLabel>();
        pageTitle->SetText("{0}");
        shell = root->AddComponent<PublisherShell>();
        shell->_shellObjects = {consent, links};
        shell->_consentDialog = consent;
        shell->_interstitial = interstitial;
        shell->_interstitialText = adText;
        shell->_page = page;
        shell->_pageTitle = pageTitle;
        shell->_loadingPanel = loading;
        engine.EndCreationBatch();
    }
    void AddLocalServices() {
        publisher = engine.AddService(std::make_unique<LocalPublisherService>());
        compliance = engine.AddService(std::make_unique<LocalComplianceService>());
    }

    // Owns all that the pointers below refer to; they stay null until Build or AddLocalServices
    // has run.
    Engine engine;
    PublisherShell* shell = nullptr;
    GameObject *consent = nullptr, *links = nullptr, *interstitial = nullptr, *page = nullptr, *loading = nullptr;
    TextLabel *adText = nullptr, *pageTitle = nullptr;
    LocalPublisherService* publisher = nullptr;
    LocalComplianceService* compliance = nullptr;
};

TEST_F(Shell, WithoutAPublisherTheServicesAreNullAndNothingOfTheShellShows) {
    Build();
    // Get returns a usable reference even with no service registered, so callers need no null
    // check.
    PublisherService& none = PublisherService::Get();
    EXPECT_FALSE(none.hasShell());
    EXPECT_EQ(none.ConsentNotice(), "");
    ScopedLogCapture log;
    none.ShowInterstitialAd();
    none.ShowMoreGames();
    none.ShowCustomerService();
    none.ShowPrivacyPolicy();
    EXPECT_EQ(ComplianceService::Get().loadingPanel(), nullptr);
    ComplianceService::Get().SetLogShown(false);
    // The null services are silent as well as inactive: none of the calls above may leave a line
    // in the log.
    EXPECT_TRUE(log.lines().empty());
    for (GameObject* o : {consent, links, interstitial, page, loading}) EXPECT_FALSE(o->activeSelf()) << o->name();
}

TEST_F(Shell, TheLocalStandInShowsTheShellItsPanelsAndLogsEveryCall) {
    AddLocalServices();
    // Capturing starts before Build, so the exact counts at the end also include calls made while
    // the shell starts up.
    ScopedLogCapture log;
    Build();
    EXPECT_TRUE(consent->activeSelf());
    EXPECT_TRUE(links->activeSelf());
    EXPECT_TRUE(loading->activeSelf()) << "the compliance panel shows from the start";
    EXPECT_FALSE(interstitial->activeSelf());
    EXPECT_FALSE(page->activeSelf());

    shell->CloseConsent();
    EXPECT_FALSE(consent->activeSelf());
    EXPECT_TRUE(links->activeSelf());

    PublisherService& p = PublisherService::Get();
    ASSERT_EQ(&p, publisher);
    p.ShowInterstitialAd();
    EXPECT_TRUE(interstitial->activeSelf());
    EXPECT_EQ(adText->text(), "ShowInterstitialAd(), call 1");
    p.ShowInterstitialAd();  // over the open one: the same panel, counted on
    EXPECT_EQ(adText->text(), "ShowInterstitialAd(), call 2");
    shell->CloseInterstitial();
    EXPECT_FALSE(interstitial->activeSelf());
    // Closing the panel does not reset the count.
    EXPECT_EQ(publisher->interstitials(), 2);

    const std::pair<void (PublisherService::*)(), const char*> pages[] = {
        {&PublisherService::ShowPrivacyPolicy, "Privacy policy"},
        {&PublisherService::ShowMoreGames, "More games"},
        {&PublisherService::ShowCustomerService, "Customer service"}};
    for (const auto& [show, name] : pages) {
        (p.*show)();
        EXPECT_TRUE(page->activeSelf()) << name;
        EXPECT_EQ(pageTitle->text(), name);
        // Closed in every round, so the next round's active panel must come from its own call.
        shell->ClosePage();
        EXPECT_FALSE(page->activeSelf());
    }

    ComplianceService& c = ComplianceService::Get();
    EXPECT_EQ(c.loadingPanel(), loading);
    c.SetLogShown(false);
    EXPECT_FALSE(compliance->logShown());

    EXPECT_EQ(log.Count(LogLevel::Info, "ShowInterstitialAd() #1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "ShowInterstitialAd() #2"), 1);
    for (const char* call : {"ShowPrivacyPolicy()", "ShowMoreGames()", "ShowCustomerService()", "loadingPanel()",
                             "SetLogShown(false)"})
        EXPECT_EQ(log.Count(LogLevel::Info, call), 1) << call;
}

TEST_F(Shell, AStandInWithoutAShellOnlyLogs) {
    AddLocalServices();
    ScopedLogCapture log;
    publisher->ShowInterstitialAd();
    publisher->ShowMoreGames();
    EXPECT_EQ(compliance->loadingPanel(), nullptr);
    // Only the two publisher calls carry this text; the compliance call between them and this
    // check is not counted.
    EXPECT_EQ(log.Count(LogLevel::Info, "publisher (local)"), 2);

    // A shell gone with its scene is not drawn into.
    Build();
    engine.Destroy(&shell->gameObject());
    // Destroy only queues the object. Flushing removes the shell for good, so the calls that
    // follow must notice it is gone and not use a stale pointer.
    engine.FlushDestroyed();
    publisher->ShowInterstitialAd();
    // The panel went with the shell, so the answer is null again, as before Build.
    EXPECT_EQ(compliance->loadingPanel(), nullptr);
}

}  // namespace
}  // namespace hk
