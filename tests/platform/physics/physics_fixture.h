/*
 * Base fixture that gives a test its own engine and world, with builders that place objects and
 * add their physics components. A test builds a scene, calls Steps to advance it by 0.02 s a step,
 * so 50 steps are one second, and reads results with Pos. Layer settings are static and outlive an
 * engine, so they are reset on both sides of a test.
 */
#pragma once
// A headless engine with a physics world, and helpers to build small scenes.

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hk::test {

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : engine(Config()) {
        Layers::Reset();
        // Added before a test creates components, because without a world they stay inert. The
        // engine owns it; the member is a plain pointer.
        world = engine.AddService(std::make_unique<PhysicsWorld>());
    }
    ~PhysicsTest() override { Layers::Reset(); }

    static EngineConfig Config() {
        EngineConfig c;
        c.fixedFrameTime = 0.02;  // one physics step per frame
        return c;
    }

    GameObject* Make(const std::string& name, Vec2 at, Transform* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent);
        go->transform().SetPosition(Vec3(at, 0));
        return go;
    }
    /// A static box whose top edge is at `top`.
    BoxCollider* Ground(float top = 0, float width = 40, Vec2 centre = {0, 0}) {
        // The box is 1 high, so its centre sits 0.5 below the wanted top. It has no RigidBody,
        // which makes it static.
        GameObject* go = Make("ground", Vec2(centre.x, top - 0.5f));
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({width, 1});
        return box;
    }
    RigidBody* Ball(Vec2 at, float radius = 0.5f, const std::string& name = "ball") {
        GameObject* go = Make(name, at);
        auto* rb = go->AddComponent<RigidBody>();
        go->AddComponent<CircleCollider>()->SetRadius(radius);
        return rb;
    }
    RigidBody* Crate(Vec2 at, Vec2 size = {1, 1}, const std::string& name = "crate") {
        GameObject* go = Make(name, at);
        auto* rb = go->AddComponent<RigidBody>();
        go->AddComponent<BoxCollider>()->SetSize(size);
        return rb;
    }
    void Steps(int n) { engine.RunFrames(n); }
    static Vec2 Pos(const Component& c) {
        const Vec3 p = c.transform().position();
        return {p.x, p.y};
    }

    Engine engine;
    PhysicsWorld* world = nullptr;
};

}  // namespace hk::test
