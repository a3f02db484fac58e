// Cost of one physics step for a level-sized world, next to bare Box2D stepping the same world.
// BM_StepRatio reports ours / bare measured side by side in one run.

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

namespace {

using namespace hk;

// Builds the same tiles and falling bodies twice, through the engine's components and directly in
// Box2D, and times steps of 0.02 s on each. Both worlds take positions and sizes from one layout,
// and each constructor runs a first step, so the timed loops start from worlds already stepped
// once. A world persists across iterations, so successive step timings follow the bodies as they
// fall and land. The ground checks instead repeat the same casts in a world that is no longer
// stepped.
constexpr int kStaticShapes = 300;
constexpr int kDynamicBodies = 50;
constexpr float kStep = 0.02f;

// Platforms on a grid with a floor under them; bodies start above, half circles, half boxes.
struct LevelLayout {
    // Integer division picks the row, 30 tiles to each: tile 31 is at (3, 2.5). The 300 tiles fill
    // ten rows, the top one at y = 22.5, below the lowest bodies at 26.
    static Vec2 StaticAt(int i) { return {static_cast<float>(i % 30) * 3.0f, static_cast<float>(i / 30) * 2.5f}; }
    // Full width and height, which the bare world halves for Box2D. Gaps of at least 1 unit stay
    // between the tiles of a row, wide enough for the 0.8 bodies to drop through.
    static Vec2 StaticSize(int i) { return {i % 3 == 0 ? 2.5f : 1.5f, 0.5f}; }
    static Vec2 DynamicAt(int i) { return {1.0f + static_cast<float>(i % 25) * 3.4f, 26.0f + static_cast<float>(i / 25) * 2.0f}; }
    static bool IsCircle(int i) { return i % 2 == 0; }
};

struct OurWorld {
    Engine engine;
    PhysicsWorld* world;

    OurWorld() {
        Layers::Reset();
        world = engine.AddService(std::make_unique<PhysicsWorld>());
        for (int i = 0; i < kStaticShapes; ++i) {
            GameObject* go = engine.CreateObject("tile");
            go->transform().SetPosition(Vec3(LevelLayout::StaticAt(i), 0));
            go->AddComponent<BoxCollider>()->SetSize(LevelLayout::StaticSize(i));
        }
        for (int i = 0; i < kDynamicBodies; ++i) {
            GameObject* go = engine.CreateObject("body");
            go->transform().SetPosition(Vec3(LevelLayout::DynamicAt(i), 0));
            go->AddComponent<RigidBody>();
            if (LevelLayout::IsCircle(i)) go->AddComponent<CircleCollider>()->SetRadius(0.4f);
            else go->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f});
        }
        world->PhysicsStep(kStep);
    }
    void Step() { world->PhysicsStep(kStep); }
};

struct BareWorld {
    b2World world{b2Vec2(0, -9.81f)};

    BareWorld() {
        world.SetAllowSleeping(false);  // as ours, so both solve the same contacts
        for (int i = 0; i < kStaticShapes; ++i) {
            b2BodyDef def;
            const Vec2 p = LevelLayout::StaticAt(i);
            def.position.Set(p.x, p.y);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape box;
            const Vec2 s = LevelLayout::StaticSize(i);
            // SetAsBox takes half extents: a 2.5 by 0.5 tile becomes 1.25 by 0.25.
            box.SetAsBox(s.x * 0.5f, s.y * 0.5f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
        }
        for (int i = 0; i < kDynamicBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.angularDamping = 0.05f;
            const Vec2 p = LevelLayout::DynamicAt(i);
            def.position.Set(p.x, p.y);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.4f;
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            // The cast gives both branches a common type. CreateFixture clones the shape, so these
            // locals may go out of scope afterwards.
            fd.shape = LevelLayout::IsCircle(i) ? static_cast<b2Shape*>(&circle) : &box;
            fd.density = 1;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
        }
        Step();
    }
    // 8 velocity and 3 position iterations; other counts would change the bare cost and so the
    // ratio.
    void Step() { world.Step(kStep, 8, 3); }
};

void BM_OurStep(benchmark::State& state) {
    OurWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_OurStep)->Unit(benchmark::kMicrosecond);

void BM_BareBox2dStep(benchmark::State& state) {
    BareWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_BareBox2dStep)->Unit(benchmark::kMicrosecond);

// Alternates the two worlds within each iteration, so both have taken the same number of steps and
// slow changes in machine load fall on both.
void BM_StepRatio(benchmark::State& state) {
    OurWorld ours;
    BareWorld bare;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.Step();
        const auto t1 = Clock::now();
        bare.Step();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / n;
    const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    state.counters["ours_us"] = oursUs;
    state.counters["bare_us"] = bareUs;
    // Above 1 the engine's step costs more: 30 us against 20 us gives 1.5. A bare time of zero
    // reports 0 instead of dividing by it.
    state.counters["ratio"] = bareUs > 0 ? oursUs / bareUs : 0;
}
BENCHMARK(BM_StepRatio)->Unit(benchmark::kMicrosecond);

// The ground checks of 50 actors, one physics step's worth.
void BM_GroundChecks(benchmark::State& state) {
    OurWorld w;
    const uint32_t mask = Layers::Mask("Default");
    for (auto _ : state)
        for (int i = 0; i < kDynamicBodies; ++i)
            benchmark::DoNotOptimize(w.world->CircleCast(LevelLayout::DynamicAt(i), 0.25f, {0, -1}, 0.65f, mask));
}
BENCHMARK(BM_GroundChecks)->Unit(benchmark::kMicrosecond);

}  // namespace
