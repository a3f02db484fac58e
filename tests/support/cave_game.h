#pragma once
// The game booted from the real level data and played into the side cave, for the cave's
// scenario tests: a press on the title, then the cave loaded as a cave mouth loads it.

#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/render/rect.h"
#include "platform/render/render_service.h"
#include "support/booted_game.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace hk::test {

/// Pixels of `r` that differ between two frames by more than a shade.
inline int Differing(const SDL_Surface& a, const SDL_Surface& b, const Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
            const auto* p = static_cast<const Uint8*>(a.pixels) + y * a.pitch + x * 4;
            const auto* q = static_cast<const Uint8*>(b.pixels) + y * b.pitch + x * 4;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++n;
        }
    return n;
}

class CaveGame : public BootedGame {
protected:
    static constexpr int kSideCave = 2;

    void EnterCave() {
        Frames(1.2);
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
        Main::Instance->TransitionToScene("scenes/side_cave.json", 0);
        ASSERT_TRUE(Until([] { return Main::Instance->loadedSceneIndex() == kSideCave && !Main::Instance->_isLoading(); },
                          4.0));
        Frames(1.0);  // the screen uncovers
    }
    /// Runs frames until `done`, for at most `seconds`; whether it came.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < FramesIn(seconds); ++i) {
            if (done()) return true;
            engine().RunFrame();
        }
        return done();
    }
    /// One more frame, drawn, and its picture.
    SurfacePtr Drawn() {
        session.render().SetDrawOnlyScreenshots(false);
        engine().RunFrame();
        session.render().SetDrawOnlyScreenshots(true);
        return session.render().CaptureFrame();
    }
    PlayerController& pc() { return *PlayerController::Instance; }
    PlayerActor& knight() { return *pc()._playerActor; }
    Vec3 knightAt() { return knight().transform().position(); }
    /// The cave's creature of that name, if it is there.
    BaseEnemyActor* EnemyNamed(const std::string& name) {
        for (BaseEnemyActor* e : BaseEnemyActor::_enemyActors)
            if (e->gameObject().name() == name) return e;
        return nullptr;
    }
    BaseEnemyController& AiOf(BaseEnemyActor& e) { return *e.gameObject().GetComponent<BaseEnemyController>(); }
};

}  // namespace hk::test
