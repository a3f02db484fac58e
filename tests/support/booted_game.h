#pragma once
// The whole game booted headless from the real level data (HK_ASSET_ROOT), for scenario tests
// that drive it with scripted input.

#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "support/headless_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace hk::test {

class BootedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (firstSceneName.empty()) ASSERT_TRUE(StartHeadlessGame(session, error, firstScene)) << error;
        else ASSERT_TRUE(StartHeadlessGame(session, error, firstSceneName)) << error;
    }

    /// The scene the game starts with; a level's number plays it as if started on its own.
    int firstScene = 0;
    /// The same by name, when set.
    std::string firstSceneName;

    Engine& engine() { return session.engine(); }

    void Frames(double seconds) { engine().RunFrames(FramesIn(seconds)); }

    /// Holds `key` down for `seconds` of frames, then lets it go.
    void Hold(KeyCode key, double seconds) {
        session.input().Inject(InputEvent::KeyDown(key));
        Frames(seconds);
        session.input().Inject(InputEvent::KeyUp(key));
    }

    /// One press: down for a frame, up for the next.
    void Tap(KeyCode key) {
        session.input().Inject(InputEvent::KeyDown(key));
        engine().RunFrame();
        session.input().Inject(InputEvent::KeyUp(key));
        engine().RunFrame();
    }

    /// When $HK_SCENARIO_SHOTS is set, plays one more frame and writes it there as <name>.png, so
    /// a developer can look at what a scenario saw. Headless frames are drawn only on request.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("HK_SCENARIO_SHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        session.render().screenshots().Request(engine().clock().frameCount + 1,
                                           (std::filesystem::path(dir) / (name + ".png")).string());
        engine().RunFrame();
    }

    static int FramesIn(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

    AppSession session;
};

}  // namespace hk::test
