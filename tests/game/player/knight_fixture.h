#pragma once
// The game booted past its title, with the knight and its sword at hand, for scenarios that
// play the sandbox level with held keys.

#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/physics/rigid_body.h"
#include "support/booted_game.h"

namespace hk::test {

class KnightScenario : public BootedGame {
protected:
    void SetUp() override {
        BootedGame::SetUp();
        if (HasFatalFailure()) return;
        Frames(1.2);  // the title is up after 1 s
        // A level started on its own boots scene 0 first, which takes a few frames more.
        for (int i = 0; i < FramesIn(2.0) && !(Main::Instance && Main::Instance->_state == Main::GameState::Title); ++i)
            engine().RunFrame();
        Tap(KeyCode::Space);
        controller = PlayerController::Instance.get();
        ASSERT_NE(controller, nullptr);
        knight = controller->_playerActor.get();
        sword = controller->_sword.get();
        ASSERT_NE(knight, nullptr);
        ASSERT_NE(sword, nullptr);
    }

    /// Puts the knight at rest on the ground at `x`, blade hanging, and lets it settle.
    void StandAt(float x, float y = 0.05f) {
        controller->TeleportPlayer({x, y, 0});
        knight->_rigidBody->SetVelocity({0, 0});
        Frames(1.0);
    }

    Vec3 Where() const { return knight->transform().position(); }

    PlayerController* controller = nullptr;
    PlayerActor* knight = nullptr;
    Sword* sword = nullptr;
};

}  // namespace hk::test
