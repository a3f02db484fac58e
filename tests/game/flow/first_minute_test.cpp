// The game started the way a player starts it (scene 0, the title, a key, play), judged by what
// is drawn: regions of rendered frames compared with each other, never whole golden images.

#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/time.h"
#include "support/booted_game.h"

#include <climits>
#include <functional>

namespace hk {
namespace {

struct Rgb {
    int r, g, b;
};

/// The pixels of a region that pass a test: how many, and their bounding box.
struct Found {
    int count = 0;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    float share(const Rect& region) const { return static_cast<float>(count) * 4 / (region.w * region.h); }
};

Rgb At(const SDL_Surface& f, int x, int y) {
    const auto* p = static_cast<const Uint8*>(f.pixels) + y * f.pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// Every other pixel each way: regions are large and the art has no one-pixel details that matter.
Found Find(const Rect& region, const std::function<bool(int, int)>& test) {
    Found found;
    for (int y = static_cast<int>(region.y); y < static_cast<int>(region.yMax()); y += 2)
        for (int x = static_cast<int>(region.x); x < static_cast<int>(region.xMax()); x += 2) {
            if (!test(x, y)) continue;
            ++found.count;
            found.x0 = std::min(found.x0, x), found.y0 = std::min(found.y0, y);
            found.x1 = std::max(found.x1, x), found.y1 = std::max(found.y1, y);
        }
    return found;
}

/// Where two frames differ clearly.
Found Changed(const SDL_Surface& a, const SDL_Surface& b, const Rect& region) {
    return Find(region, [&](int x, int y) {
        const Rgb p = At(a, x, y), q = At(b, x, y);
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
    });
}

// The plain pause panel: dark brown, nearly opaque, 520 x 260 canvas units in the middle of the
// view (700 units are 1080 pixels, so pixels 559..1361 by 339..741). Its lower part, which the
// title's logo and prompt leave clear, is the last to arrive and the first to leave.
constexpr Rect kPanelInside{600, 610, 720, 110};
bool PanelDark(const SDL_Surface& f, int x, int y) {
    const Rgb p = At(f, x, y);
    return p.r < 90 && p.g < 75 && p.b < 70;
}

// The title, clear of the HUD's corner, the knight and the start brazier's embers (which drift
// at random, so any change to scene 0 moves them).
constexpr Rect kMiddleColumns{640, 0, 800, 600};
// The HUD's clock at the top middle: the pause plate covers it up to the view's edge.
constexpr Rect kClock{860, 0, 200, 70};
constexpr Rect kHudCorner{1620, 0, 300, 200};

class FirstMinute : public test::BootedGame {
protected:
    /// Plays `seconds` of frames (at least one) and returns the last one as drawn; headless
    /// runs draw only the frames asked for.
    SurfacePtr After(double seconds) {
        engine().RunFrames(std::max(FramesIn(seconds), 1) - 1);
        session.render().SetDrawOnlyScreenshots(false);
        engine().RunFrame();
        session.render().SetDrawOnlyScreenshots(true);
        return session.render().CaptureFrame();
    }

    float PanelShare(const SDL_Surface& f) {
        return Find(kPanelInside, [&](int x, int y) { return PanelDark(f, x, y); }).share(kPanelInside);
    }
};

TEST_F(FirstMinute, NoPausePanelOnTheTitleAndThePauseSlidesInAndOut) {
    const SurfacePtr first = After(0);
    const SurfacePtr title = After(1.2);
    ASSERT_TRUE(first && title);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Title);
    EXPECT_LT(PanelShare(*title), 0.3f) << "no pause panel covers the title";

    Tap(KeyCode::Space);
    const SurfacePtr playing = After(1.5);
    EXPECT_LT(PanelShare(*playing), 0.3f);

    // The screen's plate covers the measured band long before its slide ends, so the slide is
    // read from its place; what is drawn is checked at rest.
    ASSERT_NE(PauseButtonUI::Instance.get(), nullptr);
    BaseScreenUI* screen = PauseButtonUI::Instance->_pauseScreen.get();
    ASSERT_NE(screen, nullptr);
    const float outY = screen->HiddenPosition().y;
    Tap(KeyCode::Escape);
    After(0.3);  // of its 0.66 s
    const float slidingY = screen->transform().localPosition().y;
    EXPECT_GT(slidingY, 0.05f * outY) << "on its way in";
    EXPECT_LT(slidingY, 0.95f * outY) << "not there at once";
    const SurfacePtr paused = After(1.0);
    EXPECT_GT(PanelShare(*paused), 0.7f) << "the panel is down while paused";
    EXPECT_GT(Find(kClock, [&](int x, int y) { return PanelDark(*paused, x, y); }).share(kClock), 0.98f)
        << "no part of the clock shows above the plate";
    EXPECT_FLOAT_EQ(screen->transform().localPosition().y, 0);

    Tap(KeyCode::Escape);
    After(0.12);
    const float leavingY = screen->transform().localPosition().y;
    EXPECT_GT(leavingY, 0.02f * outY) << "on its way out";
    EXPECT_LT(leavingY, 0.9f * outY) << "not gone at once";
    const SurfacePtr resumed = After(0.5);  // past the 0.66 s slide
    EXPECT_LT(PanelShare(*resumed), 0.3f) << "gone once its slide is over";
    After(0.2);
    EXPECT_FALSE(screen->gameObject().activeSelf()) << "switched off at the slide's end";
}

TEST_F(FirstMinute, TheTitleSlidesAwayAndTheHudArrivesOverSeveralFrames) {
    // Both slides take 0.66 s, eased in and out: the title is off the view before half of it,
    // the HUD's icons come into it in the last fifth.
    const SurfacePtr title = After(1.2);
    Tap(KeyCode::Space);
    SurfacePtr leaving[3], arriving[3];
    for (SurfacePtr& s : leaving) s = After(0.1);
    arriving[0] = After(0.25);
    arriving[1] = After(0.03);
    arriving[2] = After(0.04);
    const SurfacePtr settled = After(1.0);
    ASSERT_TRUE(title && settled);

    // The title's lowest drawn row rises frame by frame.
    const Found before = Changed(*title, *settled, kMiddleColumns);
    ASSERT_GT(before.count, 500) << "the title is drawn";
    int lowest = before.y1;
    for (const SurfacePtr& s : leaving) {
        const Found left = Changed(*s, *settled, kMiddleColumns);
        ASSERT_GT(left.count, 0) << "still sliding";
        EXPECT_LT(left.y1, lowest - 10) << "moved up";
        lowest = left.y1;
    }

    // The HUD's icons come down into the corner: their lowest row grows, settled last.
    const Found hud = Changed(*settled, *title, kHudCorner);
    ASSERT_GT(hud.count, 100) << "the HUD is drawn";
    int prev = -1;
    for (const SurfacePtr& s : arriving) {
        const Found in = Changed(*s, *title, kHudCorner);
        ASSERT_GT(in.count, 0) << "arriving";
        EXPECT_GT(in.y1, prev + 10) << "moved down";
        EXPECT_LT(in.y1, hud.y1) << "not there yet";
        prev = in.y1;
    }
}

TEST_F(FirstMinute, KeysOnTheTitleLeaveTheWorldAlone) {
    Frames(0.2);
    PlayerController* controller = PlayerController::Instance.get();
    ASSERT_NE(controller, nullptr);
    PlayerActor* knight = controller->_playerActor.get();
    ASSERT_NE(knight, nullptr);
    EXPECT_FALSE(controller->_allowControl) << "control begins with the run";
    Frames(0.5);
    const Vec3 start = knight->transform().position();
    const float blade = controller->_sword->transform().localEulerAngles().z;
    Ref<Main> main(Main::Instance.get());

    // Held from loading into the title, with the checkpoint, restart and pause keys tapped.
    session.input().Inject(InputEvent::KeyDown(KeyCode::D));
    session.input().Inject(InputEvent::KeyDown(KeyCode::RightArrow));
    Tap(KeyCode::R);
    Tap(KeyCode::Alpha0);
    Tap(KeyCode::Escape);
    Frames(1.5);
    ASSERT_TRUE(main) << "no restart";
    ASSERT_NE(PauseButtonUI::Instance.get(), nullptr);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused) << "no pause";
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(main->_state, Main::GameState::Title) << "held keys do not start the run";
    EXPECT_NEAR(knight->transform().position().x, start.x, 0.01f);
    EXPECT_NEAR(controller->_sword->transform().localEulerAngles().z, blade, 0.5f);
    EXPECT_EQ(main->_playtime, 0);
    session.input().Inject(InputEvent::KeyUp(KeyCode::D));
    session.input().Inject(InputEvent::KeyUp(KeyCode::RightArrow));
    engine().RunFrame();

    Tap(KeyCode::Space);
    EXPECT_TRUE(controller->_allowControl) << "handed over by the start";
    Hold(KeyCode::D, 1.0);
    EXPECT_GT(knight->transform().position().x, start.x + 1.0f) << "and the knight walks";
}

TEST_F(FirstMinute, ARestartFromThePauseComesBackToTheTitle) {
    Frames(1.2);
    Tap(KeyCode::Space);
    Frames(0.5);
    Tap(KeyCode::Escape);
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    GameplayUtils::RestartGame(true);
    Frames(1.5);
    ASSERT_NE(Main::Instance.get(), nullptr);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Main::Instance->_state, Main::GameState::Title) << "left Loading";
    ASSERT_NE(PauseButtonUI::Instance.get(), nullptr);
    EXPECT_FALSE(PauseButtonUI::Instance->_isPaused);
    EXPECT_LT(PanelShare(*After(0)), 0.3f) << "and no pause panel covers it";
}

}  // namespace
}  // namespace hk
