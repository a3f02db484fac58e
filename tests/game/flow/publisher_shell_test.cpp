// The consent and advertising shell's timing on Main, against a publisher that records its calls.

#include "game/flow/constant_data.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/timed_call_scheduler.h"
#include "platform/input/input_service.h"
#include "platform/publisher/publisher_service.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hk {
namespace {

// Checks when Main asks the publisher service for ads and pages once its consent handlers run. The
// fixture registers a fake service, creates the menu and then Main; a test calls a click handler
// directly, steps the engine at 60 frames a second and compares the fake's calls, stamped with the
// engine's clock, against expected times. The service has to be added before Main is made, because
// the first test expects its notice in AgreeString before a frame has run. Main::Instance and
// AgreeString are static, so the constructor resets both for each test.
struct Call {
    std::string name;
    double time;
};

class RecordingPublisher : public PublisherService {
public:
    explicit RecordingPublisher(Engine& engine) : _engine(engine) {}
    bool hasShell() const override { return true; }
    std::string ConsentNotice() const override { return "the publisher's own notice"; }
    void ShowInterstitialAd() override { Record("interstitial"); }
    void ShowMoreGames() override { Record("more games"); }
    void ShowCustomerService() override { Record("customer service"); }
    void ShowPrivacyPolicy() override { Record("privacy policy"); }

    std::vector<Call> calls;
    bool menuShownAtFirstAd = false;

private:
    void Record(const char* name) {
        // Looks at the menu before the push below, while the list is still empty, so the flag
        // describes the moment of the first call and later calls leave it alone.
        if (calls.empty() && Main::Instance && Main::Instance->Menu) menuShownAtFirstAd = Main::Instance->Menu->activeSelf();
        calls.push_back({name, _engine.clock().time});
    }
    Engine& _engine;
};

class AdvertisingShell : public ::testing::Test {
protected:
    AdvertisingShell() : engine(test::FixedFrames(1.0 / 60.0)) {
        Main::Instance.reset();
        ConstantData::AgreeString.clear();
        input = engine.AddService(std::make_unique<InputService>(engine));
        publisher = engine.AddService(std::make_unique<RecordingPublisher>(engine));
        menu = engine.CreateObject("menu");
        main = MakeMain();
    }

    Main* MakeMain() {
        engine.BeginCreationBatch();
        Main* m = engine.CreateObject("main")->AddComponent<Main>();
        // Assigned while the batch is open, so Main has its menu by the time the batch ends.
        m->Menu = menu;
        engine.EndCreationBatch();
        return m;
    }
    // Rounds to the nearest whole frame, so Seconds(2.9) runs 174 frames even if the product lands
    // a hair under.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(std::lround(s * 60))); }
    /// The interstitials' times, each within a frame of the one expected.
    void ExpectAdsAt(const std::vector<double>& times) {
        std::vector<double> ads;
        for (const Call& c : publisher->calls)
            if (c.name == "interstitial") ads.push_back(c.time);
        // Has to stop on a mismatch: the loop below indexes both lists with one counter.
        ASSERT_EQ(ads.size(), times.size());
        for (size_t i = 0; i < ads.size(); ++i) EXPECT_NEAR(ads[i], times[i], 1.0 / 60 + 1e-6) << "ad " << i;
    }

    Engine engine;
    InputService* input;
    RecordingPublisher* publisher;
    GameObject* menu;
    Main* main;
};

TEST_F(AdvertisingShell, AgreeingEntersTheGameThreeSecondsLaterThenAnAdEvery45Seconds) {
    EXPECT_EQ(ConstantData::AgreeString, "the publisher's own notice") << "its wording comes with its service";
    Seconds(0.5);
    // Hidden here so that finding it active at the first ad proves Main showed it.
    menu->SetActive(false);
    ScopedLogCapture log;
    main->OnClickAgree();
    EXPECT_EQ(log.Count(LogLevel::Info, "同意"), 1);
    Seconds(2.9);
    EXPECT_TRUE(publisher->calls.empty());
    EXPECT_FALSE(menu->activeSelf());
    Seconds(100);
    // Agreed at 0.5 s, so 0.5 + 3 = 3.5, then 48.5 and 93.5; the clock stops at 103.4, before
    // 138.5.
    ExpectAdsAt({3.5, 48.5, 93.5});
    EXPECT_TRUE(publisher->menuShownAtFirstAd) << "the menu is shown before the first ad";
}

TEST_F(AdvertisingShell, TwoAgreesMakeTwoInterleavedCycles) {
    main->OnClickAgree();
    Seconds(10);
    main->OnClickAgree();
    Seconds(104);
    // The agree at 0 s gives 3, 48 and 93, the one at 10 s gives 13, 58 and 103; the run stops at
    // 114 s, before 138.
    ExpectAdsAt({3, 13, 48, 58, 93, 103});
}

TEST_F(AdvertisingShell, ARefusalChangesNothingAndBlocksNothing) {
    const size_t pending = engine.timedCalls().count();
    ScopedLogCapture log;
    main->OnClickRefuse();
    EXPECT_EQ(log.Count(LogLevel::Info, "拒绝"), 1);
    // An unchanged count shows that refusing scheduled no timed call.
    EXPECT_EQ(engine.timedCalls().count(), pending);
    Seconds(60);
    EXPECT_TRUE(publisher->calls.empty());
    input->Inject(InputEvent::KeyDown(KeyCode::Space));
    engine.RunFrame();
    EXPECT_EQ(main->_state, Main::GameState::Game) << "play starts without an answer";
}

TEST_F(AdvertisingShell, TheCycleBelongsToItsMainAndARestartEndsIt) {
    main->OnClickAgree();
    Seconds(10);
    GameplayUtils::RestartGame(false);
    engine.RunFrame();
    ASSERT_FALSE(Main::Instance);
    Main* next = MakeMain();  // the reloaded first scene's
    Seconds(100);
    // The old cycle's next ad was due at 48 s, well inside these 100 seconds, so its absence shows
    // the restart ended it.
    ExpectAdsAt({3});
    const double agreedAt = engine.clock().time;
    next->OnClickAgree();
    Seconds(50);
    ExpectAdsAt({3, agreedAt + 3, agreedAt + 48});
}

TEST_F(AdvertisingShell, TheLinksOpenThePublishersPagesAtOnce) {
    struct Link {
        void (Main::*click)();
        const char* page;
    };
    const Link links[] = {
        {&Main::OnClickYinsi, "privacy policy"}, {&Main::OnClickMore, "more games"}, {&Main::OnClickLianxi, "customer service"}};
    for (const Link& link : links) {
        Main& m = *main;
        (m.*link.click)();
        ASSERT_FALSE(publisher->calls.empty());
        EXPECT_EQ(publisher->calls.back().name, link.page);
    }
    // No frame runs between the clicks, and three calls in all means each click made just one.
    EXPECT_EQ(publisher->calls.size(), 3u);
}

}  // namespace
}  // namespace hk
