// The publisher's shell in the whole game: the interstitials that the pause screen asks for,
// against a publisher that records its calls, and the local stand-in as a player meets it
// (`--publisher local`). Without a publisher, nothing of the shell is drawn.

#include "game/flow/main.h"
#include "game/ui/pause_button_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "platform/app/app_options.h"
#include "platform/log/log.h"
#include "platform/core/time.h"
#include "platform/publisher/local_publisher_service.h"
#include "platform/publisher/publisher_shell.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/text_label.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_event_system.h"
#include "support/booted_game.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace hk {
namespace {

/// Each interstitial with what the game looked like when it was asked for.
class RecordingPublisher : public PublisherService {
public:
    // A snapshot taken inside the call, so that the order of steps can be checked: the pause
    // screen opened or closed first, the menu shown first.
    struct Ad {
        double time;
        bool paused;
        float timeScale;
        bool menuShown;
    };
    // The engine owns this service once it is added, so the reference it keeps back to the engine
    // stays valid.
    explicit RecordingPublisher(Engine& engine) : _engine(engine) {}
    bool hasShell() const override { return true; }
    // Runs in the middle of the game's own step, and either instance may be missing: a null one is
    // recorded as not paused or as no menu shown.
    void ShowInterstitialAd() override {
        const PauseButtonUI* pause = PauseButtonUI::Instance.get();
        const Main* main = Main::Instance.get();
        ads.push_back({_engine.clock().time, pause && pause->_isPaused, Time::TimeScale(),
                       main && main->Menu && main->Menu->activeSelf()});
    }
    void ShowMoreGames() override {}
    void ShowCustomerService() override {}
    void ShowPrivacyPolicy() override {}
    std::vector<Ad> ads;

private:
    Engine& _engine;
};

class ShellGame : public test::BootedGame {
protected:
    /// A press and release in the middle of `target`, as the mouse makes them.
    void Click(const GameObject& target) {
        const UiEventSystem* ui = engine().GetService<UiEventSystem>();
        ASSERT_NE(ui, nullptr);
        const Rect r = ui->WindowRect(target);
        // A fatal failure here leaves Click alone; the calling test goes on.
        ASSERT_GT(r.w, 0) << target.name();
        session.input().Inject(InputEvent::PointerMove({r.x + r.w * 0.5f, r.y + r.h * 0.5f}));
        session.input().Inject(InputEvent::PointerDown(0));
        // Press and release each get a frame of their own, so a click takes two frames of game
        // time.
        engine().RunFrame();
        session.input().Inject(InputEvent::PointerUp(0));
        engine().RunFrame();
    }
    /// The active button named `name` under `root`.
    GameObject& ButtonIn(const GameObject& root, const std::string& name) {
        std::vector<Button*> buttons;
        // False leaves out inactive buttons, so a hidden one of the same name is not picked.
        root.GetComponentsInChildren(buttons, false);
        for (Button* b : buttons)
            if (b->gameObject().name() == name) return b->gameObject();
        ADD_FAILURE() << "no active button " << name << " under " << root.name();
        // A reference has to be returned even after the failure, so the root is used and the test
        // goes on, already failed.
        return const_cast<GameObject&>(root);
    }
    // Looked up anew each time: after a restart it is the new scene's shell. There must be one, as
    // the pointer is not checked.
    PublisherShell& shell() { return *PublisherShell::Instance; }
    double Now() { return engine().clock().time; }
};

// A publisher that records, installed before the first scene as a publisher's build installs its own.
class RecordedShell : public ShellGame {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::StartHeadlessSession(session, error)) << error;
        publisher = engine().AddService(std::make_unique<RecordingPublisher>(engine()));
        ASSERT_TRUE(session.LoadFirstScene(error)) << error;
        Frames(1.2);
    }
    /// Answers the consent dialog, which stays over play until it is answered, then plays.
    void AnswerAndPlay(const std::string& answer) {
        // The answer is a button's name, Agree or Refuse. Agree also starts the timed cycle, so
        // the number of ads a test counts depends on it.
        Click(ButtonIn(*shell()._consentDialog, answer));
        Tap(KeyCode::Space);
        Frames(0.5);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    }
    // Owned by the engine; it outlives the restart that a test makes.
    RecordingPublisher* publisher = nullptr;
};

TEST_F(RecordedShell, OpeningThePauseScreenShowsAnAdEachTimeClosingItNone) {
    // Refusing keeps the timed cycle out, so each ad counted comes from the pause screen.
    AnswerAndPlay("Refuse");
    for (size_t round = 1; round <= 2; ++round) {
        // Escape in two frames running: open, then closed again at once.
        Tap(KeyCode::Escape);
        ASSERT_TRUE(PauseButtonUI::Instance->_isPaused);
        ASSERT_EQ(publisher->ads.size(), round);
        EXPECT_TRUE(publisher->ads.back().paused);
        EXPECT_EQ(publisher->ads.back().timeScale, 0) << "asked for right after the screen was shown";
        Tap(KeyCode::Escape);
        EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
        Frames(0.5);
        EXPECT_EQ(publisher->ads.size(), round) << "closing shows none";
    }
}

TEST_F(RecordedShell, TheQuitButtonShowsOneAfterItsReturnToMenuStep) {
    AnswerAndPlay("Refuse");
    // Hidden beforehand, so that a true menuShown below has to come from the button's own step.
    Main::Instance->Menu->SetActive(false);
    Tap(KeyCode::Escape);
    // Gives the panel time to slide into place, so that the button is under the pointer when
    // clicked.
    Frames(0.8);
    ASSERT_EQ(publisher->ads.size(), 1u);
    auto* screen = dynamic_cast<PauseScreenUI*>(PauseButtonUI::Instance->_pauseScreen.get());
    ASSERT_NE(screen, nullptr);
    // The pause has already asked for ads[0]; this click brings ads[1], recorded after the screen
    // has closed and time runs again.
    Click(ButtonIn(screen->_mainMenu->gameObject(), "Back to checkpoint"));
    ASSERT_EQ(publisher->ads.size(), 2u);
    EXPECT_FALSE(publisher->ads[1].paused) << "the screen was closed first";
    EXPECT_EQ(publisher->ads[1].timeScale, 1);
    EXPECT_TRUE(publisher->ads[1].menuShown) << "and the menu shown";
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Game) << "it does not end the run";
}

TEST_F(RecordedShell, ARestartEndsTheCycleUntilTheNextAgreement) {
    AnswerAndPlay("Agree");
    // The first ad of the cycle comes 3 s after agreeing. AnswerAndPlay has spent a little over
    // 0.5 s, so 2.6 s more passes it.
    Frames(2.6);
    ASSERT_EQ(publisher->ads.size(), 1u);
    Tap(KeyCode::Alpha0);  // the full-reset key
    // An old cycle still running would ask again 48 s after the agreement; about 49 s have passed
    // by the end of this.
    Frames(46);
    EXPECT_EQ(publisher->ads.size(), 1u) << "the cycle went with the Main that started it";
    EXPECT_TRUE(shell()._consentDialog->activeInHierarchy()) << "the new first scene asks again";
    // An object being destroyed can still be in the list, so it is left out of the count.
    const auto sessions = std::count_if(engine().objects().begin(), engine().objects().end(), [](const auto& o) {
        return o->name() == "Publisher session" && !o->isDestroying();
    });
    EXPECT_EQ(sessions, 1) << "the object kept through loads is not doubled by the reload";
}

// The local stand-in, chosen as a player chooses it.
class LocalShell : public ShellGame {
protected:
    void SetUp() override {
        AppOptions options;
        std::string error;
        ASSERT_TRUE(ParseAppOptions({"--headless", "--publisher", "local"}, options, error)) << error;
        options.inMemorySettings = true;
        options.assetsDir = HK_ASSET_ROOT;
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        ASSERT_TRUE(session.Start(options, hooks, error) && session.LoadFirstScene(error)) << error;
        Frames(1.2);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Title);
    }
    // Asks for the whole chain of parents to be active, so an ad under a hidden parent counts as
    // not shown.
    bool AdShown() { return shell()._interstitial->activeInHierarchy(); }
    std::string AdText() { return shell()._interstitialText->text(); }
};

TEST_F(LocalShell, TheConsentDialogOnTheTitleStartsTheCycleOnAgree) {
    ASSERT_TRUE(shell()._consentDialog->activeInHierarchy());
    EXPECT_TRUE(Main::Instance->Menu->activeInHierarchy()) << "the publisher's links on the title";
    Shot("publisher_consent_on_title");
    ScopedLogCapture log;
    Click(ButtonIn(*shell()._consentDialog, "Agree"));
    // Read after the release has been handled, as the zero point for the times below.
    const double agreed = Now();
    EXPECT_EQ(log.Count(LogLevel::Info, "同意"), 1);
    EXPECT_FALSE(shell()._consentDialog->activeInHierarchy());
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Title) << "the press answered the dialog, not the title";

    // Two checks close round the 3 s mark: none at 2.9 s, one at 3.1 s.
    Frames(2.9);
    EXPECT_FALSE(AdShown());
    Frames(0.2);
    ASSERT_TRUE(AdShown()) << "3 s after agreeing";
    EXPECT_EQ(AdText(), "ShowInterstitialAd(), call 1");
    EXPECT_EQ(log.Count(LogLevel::Info, "ShowInterstitialAd() #1"), 1);
    Shot("publisher_first_interstitial");
    Click(*shell()._interstitial);
    EXPECT_FALSE(AdShown()) << "a press closes it";
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Title);

    Tap(KeyCode::Space);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    // Clicks, taps and pictures may have used up part of the wait, so the rest is worked out from
    // the clock: stop 47.9 s after agreeing, then 0.2 s more passes the 48 s mark.
    Frames(agreed + 3 + 45 - 0.1 - Now());
    EXPECT_FALSE(AdShown());
    Frames(0.2);
    ASSERT_TRUE(AdShown()) << "45 s after the first";
    EXPECT_EQ(AdText(), "ShowInterstitialAd(), call 2");
    Shot("publisher_second_interstitial");
}

TEST_F(LocalShell, ARefusalShowsNoAdsButTheLinksAndThePauseStillWork) {
    ScopedLogCapture log;
    Click(ButtonIn(*shell()._consentDialog, "Refuse"));
    EXPECT_EQ(log.Count(LogLevel::Info, "拒绝"), 1);
    EXPECT_FALSE(shell()._consentDialog->activeInHierarchy());
    // Past the 3 s at which an agreement would have brought the first ad.
    Frames(4);
    EXPECT_FALSE(AdShown());

    Click(ButtonIn(*Main::Instance->Menu, "More games"));
    ASSERT_TRUE(shell()._page->activeInHierarchy());
    EXPECT_EQ(shell()._pageTitle->text(), "More games");
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Title);
    Shot("publisher_page");
    Click(*shell()._page);
    EXPECT_FALSE(shell()._page->activeInHierarchy());

    Tap(KeyCode::Space);
    Frames(0.5);
    Tap(KeyCode::Escape);
    Frames(0.8);
    EXPECT_TRUE(AdShown()) << "the pause asks for one whatever the answer";
    Shot("publisher_pause_interstitial");
    Click(*shell()._interstitial);
    EXPECT_FALSE(AdShown());
    EXPECT_TRUE(PauseButtonUI::Instance->_isPaused) << "the press closed the ad, not the pause screen";
}

// The title drawn headless at the same frame with and without the stand-in. Without it, the
// frame is drawn once more with the shell's objects gone from the scene.
SurfacePtr TitleFrame(bool local, std::vector<Rect>* buttons, SurfacePtr* withoutShell) {
    // Each call runs a session of its own, so the frames with and without a publisher come from
    // separate games. On failure it returns null, since ASSERT macros need a void function; the
    // caller checks.
    AppOptions options;
    options.headless = true;
    options.inMemorySettings = true;
    options.assetsDir = HK_ASSET_ROOT;
    if (local) options.publisher = "local";
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    AppSession session;
    std::string error;
    if (!session.Start(options, hooks, error) || !session.LoadFirstScene(error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    Engine& engine = session.engine();
    engine.RunFrames(72);
    PublisherShell* shell = PublisherShell::Instance.get();
    if (!shell) {
        ADD_FAILURE() << "no shell in the first scene";
        return nullptr;
    }
    for (const Ref<GameObject>& o : shell->_shellObjects) EXPECT_EQ(o->activeInHierarchy(), local) << o->name();
    if (buttons) {
        const UiEventSystem* ui = engine.GetService<UiEventSystem>();
        for (const Ref<GameObject>& o : shell->_shellObjects) {
            std::vector<Button*> parts;
            o->GetComponentsInChildren(parts, true);
            for (Button* b : parts) buttons->push_back(ui->WindowRect(b->gameObject()));
        }
    }
    // Particles move at every drawing: the flames are left out of both frames.
    for (const auto& o : engine.objects())
        if (auto* particles = o->GetComponent<ParticleEmitter>()) particles->SetEnabled(false);
    RenderService& render = session.render();
    render.SetDrawOnlyScreenshots(false);
    // Render draws without advancing the game, so this frame and the one below show the same
    // moment.
    render.Render();
    SurfacePtr frame = render.CaptureFrame();
    if (withoutShell) {
        for (const Ref<GameObject>& o : shell->_shellObjects) engine.Destroy(o.get());
        engine.Destroy(&shell->gameObject());
        // No frame runs to carry out the destruction, so it is forced here; otherwise the objects
        // could still be in the scene when drawn.
        engine.FlushDestroyed();
        render.Render();
        *withoutShell = render.CaptureFrame();
    }
    return frame;
}

// Samples every other pixel each way and counts those whose first three channels differ by more
// than the tolerance in sum: with 30, differences of 10, 10 and 10 do not count and 10, 10 and 11
// do. The region is not clipped, so it must lie within both frames.
int ChangedPixels(const SDL_Surface& a, const SDL_Surface& b, const Rect& r, int tolerance) {
    int changed = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); x += 2) {
            const auto* p = static_cast<const Uint8*>(a.pixels) + y * a.pitch + x * 4;
            const auto* q = static_cast<const Uint8*>(b.pixels) + y * b.pitch + x * 4;
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > tolerance;
        }
    return changed;
}

TEST(ShellFrame, WithoutAPublisherNoneOfTheShellIsDrawn) {
    std::vector<Rect> buttons;
    SurfacePtr shown = TitleFrame(true, &buttons, nullptr);
    SurfacePtr removed;
    SurfacePtr plain = TitleFrame(false, nullptr, &removed);
    ASSERT_TRUE(shown && plain && removed);
    ASSERT_EQ(shown->w, plain->w);
    ASSERT_EQ(shown->h, plain->h);
    if (const char* dir = std::getenv("HK_SCENARIO_SHOTS"); dir && *dir)
        IMG_SavePNG(plain.get(), (std::filesystem::path(dir) / "publisher_none_title.png").c_str());
    const Rect whole{0, 0, static_cast<float>(plain->w), static_cast<float>(plain->h)};
    // Both frames come from one session, drawn before and after the shell was destroyed, so the
    // tolerance can be 0.
    EXPECT_EQ(ChangedPixels(*plain, *removed, whole, 0), 0) << "the shell adds not one pixel";
    // And the check sees it where it is drawn: each of its buttons stands out over the title.
    ASSERT_GE(buttons.size(), 6u) << "agree, refuse, the policy and the three links";
    for (const Rect& r : buttons) {
        // The number of samples ChangedPixels takes: a button 101 by 40 gives 51 x 20 = 1020, so
        // more than 510 must differ.
        const int all = static_cast<int>(std::ceil(r.w / 2) * std::ceil(r.h / 2));
        EXPECT_GT(ChangedPixels(*shown, *plain, r, 30), all / 2) << "a shell button at " << r.x << "," << r.y;
    }
}

}  // namespace
}  // namespace hk
