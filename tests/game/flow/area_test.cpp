// Area links without scenes: entry points placing the player by number, and exits refusing
// to start a second transition.

#include "game/camera/camera_controller.h"
#include "game/events/event_manager.h"
#include "game/flow/area_entry_point.h"
#include "game/flow/area_exit_point.h"
#include "game/flow/main.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/fixed_frames.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

// Builds a knight, a player controller, a main object and a camera rig in a small engine, then
// sets off the area links by hand: one test dispatches the respawn event, the other calls
// OnTriggerEnter on exits. The constructor wires the objects to each other and runs one frame
// before a test begins. Results are read from the positions of knight and camera, or from the
// entry number stored in Main.
class Areas : public ::testing::Test {
protected:
    Areas() : engine(test::FixedFrames(1.0 / 60.0)) {
        // Static, so it outlives the fixture of the test before; it is emptied before this engine
        // gets its own Main.
        Main::Instance.reset();
        engine.AddService(std::make_unique<PhysicsWorld>());
        engine.BeginCreationBatch();
        main = engine.CreateObject("main")->AddComponent<Main>();
        GameObject* knight = engine.CreateObject("knight");
        knight->AddComponent<RigidBody>()->SetFreezeRotation(true);
        knight->AddComponent<BoxCollider>();
        actor = knight->AddComponent<PlayerActor>();
        auto* controller = engine.CreateObject("controller")->AddComponent<PlayerController>();
        controller->_playerActor = actor;
        GameObject* rig = engine.CreateObject("rig");
        cam = rig->AddComponent<CameraController>();
        cam->_followTarget = actor;
        // With no look-ahead the camera's x can equal the player's, which the respawn test expects
        // at 20.
        cam->_lookAheadoffset = 0;
        main->_camController = cam;
        engine.EndCreationBatch();
        engine.RunFrame();
    }

    // No frame runs between this call and the first dispatch, so an entry point has to listen as
    // soon as it is added, and has to honour a number assigned after that.
    AreaEntryPoint* Entry(int id, float x) {
        GameObject* go = engine.CreateObject("entry");
        go->transform().SetPosition({x, 3, 0});
        auto* e = go->AddComponent<AreaEntryPoint>();
        e->_id = id;
        return e;
    }
    float x() const { return actor->transform().position().x; }

    Engine engine;
    Main* main = nullptr;
    PlayerActor* actor = nullptr;
    CameraController* cam = nullptr;
};

TEST_F(Areas, TheRespawnEventPlacesThePlayerAtTheEntryPointItNames) {
    Entry(0, 10);
    AreaEntryPoint* two = Entry(2, 20);
    EventManager::RespawnPlayer.Dispatch(2);
    EXPECT_FLOAT_EQ(x(), 20);
    EXPECT_FLOAT_EQ(actor->transform().position().y, 3);
    EXPECT_FLOAT_EQ(cam->transform().position().x, 20) << "the camera snapped onto the player";
    EXPECT_TRUE(cam->enabled()) << "and follows again";

    EventManager::RespawnPlayer.Dispatch(7);
    EXPECT_FLOAT_EQ(x(), 20) << "no entry point of that number: the player stays";

    Entry(2, 30);
    EventManager::RespawnPlayer.Dispatch(2);
    EXPECT_FLOAT_EQ(x(), 30) << "two of one number: each moves the player, the last one wins";

    GameObject::Destroy(&two->gameObject());
    engine.RunFrame();
    // Away from 30, so that the last check shows the remaining entry point moving the player and
    // not a position left over from the dispatch before.
    actor->transform().SetPosition({0, 0, 0});
    EventManager::RespawnPlayer.Dispatch(2);
    EXPECT_FLOAT_EQ(x(), 30) << "a destroyed entry point no longer listens";
}

TEST_F(Areas, AnExitEnteredDuringATransitionDoesNothing) {
    auto exit = [&](int entry) {
        GameObject* go = engine.CreateObject("exit");
        auto* e = go->AddComponent<AreaExitPoint>();
        e->_scene._scenePath = "scenes/elsewhere.json";
        e->_entryPointId = entry;
        return e;
    };
    BoxCollider* body = actor->gameObject().GetComponent<BoxCollider>();
    exit(3)->OnTriggerEnter(*body);
    EXPECT_TRUE(main->_isLoading());
    EXPECT_EQ(main->_entryPointId, 3);
    // No frame has run since the first exit, so its transition is still pending; if this one were
    // accepted, 5 would replace the 3.
    exit(5)->OnTriggerEnter(*body);
    EXPECT_EQ(main->_entryPointId, 3) << "the second exit was ignored";
}

}  // namespace
}  // namespace hk
