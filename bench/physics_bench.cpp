// Cost of one physics step for a level-sized world, next to bare Box2D stepping the same world.
// BM_StepRatio reports ours / bare measured side by side in one run, on a synthetic world of
// 350 colliders; BM_LevelStepRatio the same on the real first level as the game loads it, next
// to a bare clone of its Box2D world (bodies, shapes, filters and the sword's hinge).

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include "platform/app/app_session.h"
#include "support/headless_game.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

using namespace hk;

// Each size, position and material used by both worlds must agree, or the ratio compares two
// different scenes.
constexpr int kStaticShapes = 300;
constexpr int kDynamicBodies = 50;
constexpr float kStep = 0.02f;

// Platforms on a grid with a floor under them; bodies start above, half circles, half boxes.
struct LevelLayout {
    // Ten rows of thirty: tile 31 sits at (3, 2.5) and the last, 299, at (87, 22.5).
    static Vec2 StaticAt(int i) { return {static_cast<float>(i % 30) * 3.0f, static_cast<float>(i / 30) * 2.5f}; }
    // Columns are 3 apart, so a gap stays beside even the wide tiles: from 1.25 to 2.25 between
    // tiles 0 and 1, enough for a 0.8 body to drop through.
    static Vec2 StaticSize(int i) { return {i % 3 == 0 ? 2.5f : 1.5f, 0.5f}; }
    // Two rows of 25, at heights 26 and 28, clear of the top tiles, which end at 22.75. The 3.4
    // spacing against the tiles' 3 makes bodies meet them at different offsets.
    static Vec2 DynamicAt(int i) { return {1.0f + static_cast<float>(i % 25) * 3.4f, 26.0f + static_cast<float>(i / 25) * 2.0f}; }
    static bool IsCircle(int i) { return i % 2 == 0; }
};

// The engine owns the PhysicsWorld; `world` only borrows it and is valid as long as `engine`
// lives.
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
        // The first step is spent here, outside any timed loop, as it has to find the contacts
        // from nothing. BareWorld does the same, so both start one step in.
        world->PhysicsStep(kStep);
    }
    void Step() { world->PhysicsStep(kStep); }
};

// The counterpart of OurWorld, shape for shape and in the same order; a change to one has to be
// made in the other.
struct BareWorld {
    b2World world{b2Vec2(0, -9.81f)};

    BareWorld() {
        world.SetAllowSleeping(false);  // as ours, so both solve the same contacts
        for (int i = 0; i < kStaticShapes; ++i) {
            // A b2BodyDef is static unless told otherwise, so the tiles set no type.
            b2BodyDef def;
            const Vec2 p = LevelLayout::StaticAt(i);
            def.position.Set(p.x, p.y);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape box;
            const Vec2 s = LevelLayout::StaticSize(i);
            // SetAsBox takes half extents: a tile 2.5 by 0.5 is passed as 1.25 by 0.25.
            box.SetAsBox(s.x * 0.5f, s.y * 0.5f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
        }
        for (int i = 0; i < kDynamicBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Box2D's own default is 0, so the damping has to be spelled out.
            def.angularDamping = 0.05f;
            const Vec2 p = LevelLayout::DynamicAt(i);
            def.position.Set(p.x, p.y);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.4f;
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            // The cast gives both branches the common type b2Shape*. CreateFixture clones the
            // shape, so these locals may go out of scope afterwards.
            fd.shape = LevelLayout::IsCircle(i) ? static_cast<b2Shape*>(&circle) : &box;
            // The default density is 0; at 1 a circle weighs about 0.50 and a box 0.64.
            fd.density = 1;
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
        }
        Step();
    }
    void Step() { world.Step(kStep, 8, 3); }
};

// Calls `ours` and `bare` once per iteration and sums their times separately, so drifts in machine
// speed hit both alike. The library's own time column covers both calls and `between` as well; the
// comparison is in the counters.
template <class Ours, class Bare, class Between = void (*)()>
void StepSideBySide(benchmark::State& state, Ours&& ours, Bare&& bare, Between&& between = [] {}) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    bool oursFirst = true;  // turn about, so that neither gains from running second
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (oursFirst) ours();
        else bare();
        const auto t1 = Clock::now();
        if (oursFirst) bare();
        else ours();
        const auto t2 = Clock::now();
        // The middle reading t1 ends one call and starts the other, so which interval belongs to
        // whom depends on the order just used. The flag may flip only after both sums are updated.
        oursTime += oursFirst ? t1 - t0 : t2 - t1;
        bareTime += oursFirst ? t2 - t1 : t1 - t0;
        oursFirst = !oursFirst;
        between();  // not timed
    }
    const double n = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / n;
    const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    state.counters["ours_us"] = oursUs;
    state.counters["bare_us"] = bareUs;
    // A ratio of totals, not a mean of ratios, so one very short step cannot dominate: 30 us
    // against 20 us gives 1.5.
    state.counters["ratio"] = bareUs > 0 ? oursUs / bareUs : 0;
}

void BM_OurStep(benchmark::State& state) {
    OurWorld w;
    // The world is not rebuilt between iterations, so the average covers bodies in changing states
    // and depends on how many iterations the library picks. BM_StepRatio avoids this by giving
    // both worlds the same number of steps.
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_OurStep)->Unit(benchmark::kMicrosecond);

void BM_BareBox2dStep(benchmark::State& state) {
    BareWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_BareBox2dStep)->Unit(benchmark::kMicrosecond);

void BM_StepRatio(benchmark::State& state) {
    OurWorld ours;
    BareWorld bare;
    StepSideBySide(state, [&] { ours.Step(); }, [&] { bare.Step(); });
}
BENCHMARK(BM_StepRatio)->Unit(benchmark::kMicrosecond);

// A copy of `from` with nothing of ours in it: no listener, no filter callback.
void CloneWorld(b2World& from, b2World& to) {
    to.SetAllowSleeping(from.GetAllowSleeping());
    to.SetContinuousPhysics(from.GetContinuousPhysics());
    // Maps each source body to its copy so that joints can be attached to the right pair; hence
    // bodies are cloned before joints.
    std::unordered_map<const b2Body*, b2Body*> made;
    // CreateBody puts new bodies at the head of the list, so the clone's list runs in the opposite
    // order.
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = to.CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            // Pointing at the source's shape shares nothing, as CreateFixture makes its own copy.
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        // Must follow the fixtures: each CreateFixture with a density works the mass out again and
        // would overwrite a mass set by hand on the source.
        b2MassData mass;
        b->GetMassData(&mass);
        if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
        made[b] = copy;
    }
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
        // Other joint types are left out; the counters `our_joints` and `joints` differ if the
        // level has any.
        if (j->GetType() != e_revoluteJoint) continue;
        auto* r = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef def;
        def.bodyA = made[r->GetBodyA()];
        def.bodyB = made[r->GetBodyB()];
        // Anchors and reference angle are copied as stored. Deriving them from the current pose,
        // as Initialize does, would take the hinge's present angle as its zero and shift the
        // limits.
        def.localAnchorA = r->GetLocalAnchorA();
        def.localAnchorB = r->GetLocalAnchorB();
        def.referenceAngle = r->GetReferenceAngle();
        def.enableLimit = r->IsLimitEnabled();
        def.lowerAngle = r->GetLowerLimit();
        def.upperAngle = r->GetUpperLimit();
        def.enableMotor = r->IsMotorEnabled();
        def.motorSpeed = r->GetMotorSpeed();
        def.maxMotorTorque = r->GetMaxMotorTorque();
        def.collideConnected = r->GetCollideConnected();
        to.CreateJoint(&def);
    }
}

void BM_LevelStepRatio(benchmark::State& state) {
    AppSession session;
    std::string error;
    // SkipWithError does not leave the function, so the return is needed to keep a failed session
    // from being used.
    if (!test::StartHeadlessGame(session, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.engine().RunFrames(72);  // the title, the level loaded and settled
    PhysicsWorld& ours = session.physics();
    // Held by pointer because the clone is replaced during the run; the lambdas capture the
    // pointer by reference and so step the current one.
    auto bare = std::make_unique<b2World>(ours.box2d().GetGravity());
    CloneWorld(ours.box2d(), *bare);
    int bodies = 0, joints = 0;
    // Kinematic bodies count as moving too.
    for (b2Body* b = bare->GetBodyList(); b; b = b->GetNext()) bodies += b->GetType() != b2_staticBody;
    for (b2Joint* j = bare->GetJointList(); j; j = j->GetNext()) ++joints;
    // Default settings, not read back from `ours`: the two do equal solver work only while the
    // game keeps the default iteration counts.
    const PhysicsWorldConfig config;
    // The two drift apart (our one-way platforms and filters, the order of floats): cloned afresh
    // every second of steps, both solve the same contacts.
    int steps = 0;
    StepSideBySide(
        state, [&] { ours.PhysicsStep(kStep); },
        [&] { bare->Step(kStep, config.velocityIterations, config.positionIterations); },
        [&] {
            // 50 steps of 0.02 s make one second.
            if (++steps % 50 != 0) return;
            bare = std::make_unique<b2World>(ours.box2d().GetGravity());
            CloneWorld(ours.box2d(), *bare);
            // Both once more, untimed: the clone's first step finds its contacts anew.
            ours.PhysicsStep(kStep);
            bare->Step(kStep, config.velocityIterations, config.positionIterations);
        });
    // Body and joint counts come from the first clone, the contact counts from the worlds as the
    // last step left them.
    state.counters["moving_bodies"] = bodies;
    state.counters["our_joints"] = ours.box2d().GetJointCount();
    state.counters["our_contacts"] = ours.box2d().GetContactCount();
    state.counters["bare_contacts"] = bare->GetContactCount();
    state.counters["joints"] = joints;
}
BENCHMARK(BM_LevelStepRatio)->Unit(benchmark::kMicrosecond);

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
