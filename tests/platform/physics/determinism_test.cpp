/*
 * Plays a fixed physics scene, folds the outcome into a 64-bit hash and compares hashes between
 * two engines in one process, between a restarted engine and a fresh one, and between this process
 * and a child copy of the same binary. An environment variable tells the child what it is; it is
 * read during static initialisation, so the child prints its hash and exits before any test
 * starts. A second, smaller scene checks the reverse, that a slight change to one body alters the
 * world's hash. Layer settings are shared by the whole process, so they are reset before a test
 * builds its worlds.
 */
#include "physics_fixture.h"

#include "platform/physics/capsule_collider.h"
#include "platform/physics/hinge_joint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hk::test {
namespace {

constexpr const char* kChildFlag = "HK_PHYSICS_HASH_CHILD";

// FNV-1a over the four bytes of the float, lowest byte first: 1.0f is 0x3F800000 and goes in as
// 00, 00, 80, 3F. It works on bits and allows no tolerance, so even 0.0f and -0.0f give different
// hashes.
uint64_t Fnv(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xFFu;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A small level: floor, a stack, rolling balls, a motorised lever and an actor walking by force,
// played in `engine` from its next frame on.
uint64_t PlayScriptedScene(Engine& engine, PhysicsWorld* world) {
    auto make = [&](const char* name, Vec2 at) {
        GameObject* go = engine.CreateObject(name);
        go->transform().SetPosition(Vec3(at, 0));
        return go;
    };
    make("floor", {0, -0.5f})->AddComponent<BoxCollider>()->SetSize({60, 1});
    std::vector<RigidBody*> bodies;
    // The centres rise from 0.5 to 5.5 while x shifts from 3.0 to 3.25, so the stack leans a
    // little and its contacts are not symmetrical.
    for (int i = 0; i < 6; ++i) {
        GameObject* go = make("box", {3.0f + 0.05f * static_cast<float>(i), 0.5f + static_cast<float>(i)});
        bodies.push_back(go->AddComponent<RigidBody>());
        go->AddComponent<BoxCollider>();
    }
    // Starting at x -6 to -2 and moving right, the balls head for the actor and the stack.
    for (int i = 0; i < 5; ++i) {
        GameObject* go = make("ball", {-6.0f + static_cast<float>(i), 2.0f + 0.3f * static_cast<float>(i)});
        bodies.push_back(go->AddComponent<RigidBody>());
        go->AddComponent<CircleCollider>()->SetRadius(0.3f);
        bodies.back()->SetVelocity({2, 0});
    }
    GameObject* actorGo = make("actor", {-2, 0.6f});
    RigidBody* actor = actorGo->AddComponent<RigidBody>();
    actor->SetFreezeRotation(true);
    actorGo->AddComponent<CapsuleCollider>()->SetSize({0.5f, 1.2f});
    bodies.push_back(actor);
    GameObject* swordGo = make("sword", {-2, 0.6f});
    RigidBody* sword = swordGo->AddComponent<RigidBody>();
    swordGo->AddComponent<BoxCollider>()->SetSize({0.1f, 1.5f});
    // Half the height as offset puts the blade's lower end at the object's origin, which starts on
    // the actor's centre.
    swordGo->GetComponent<BoxCollider>()->SetOffset({0, 0.75f});
    auto* hinge = swordGo->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(actor);
    bodies.push_back(sword);

    uint64_t h = 0xcbf29ce484222325ULL;
    for (int frame = 0; frame < 300; ++frame) {
        // A force lasts one step only, so it is given again each frame: to the right for frames 0
        // to 149, then to the left.
        actor->AddForce({frame < 150 ? 8.0f : -8.0f, 0});
        // The motor changes direction every 40 frames: +500 at 0, 80, 160 and 240, -500 at 40,
        // 120, 200 and 280.
        if (frame % 40 == 0) hinge->SetMotor({frame % 80 == 0 ? 500.0f : -500.0f, 250});
        engine.RunFrame();
    }
    // Each value is chained onto the last, so the order of the bodies is part of the hash;
    // `bodies` keeps the order of creation.
    for (RigidBody* rb : bodies) {
        h = Fnv(h, rb->position().x);
        h = Fnv(h, rb->position().y);
        h = Fnv(h, rb->rotation());
        h = Fnv(h, rb->velocity().x);
    }
    h = Fnv(h, static_cast<float>(world->stepCount()));
    h ^= world->StateHash();
    return h;
}

// Each call builds its own engine and world, so two calls share only what is global to the
// process. The engine owns the world, and the hash is taken before both are destroyed.
uint64_t RunScriptedScene() {
    EngineConfig config;
    config.fixedFrameTime = 0.02;
    Engine engine(config);
    auto* world = engine.AddService(std::make_unique<PhysicsWorld>());
    return PlayScriptedScene(engine, world);
}

// Started as the child of the cross-process test, the binary prints its hash and leaves
// before any test runs.
const bool kIsHashChild = [] {
    if (!std::getenv(kChildFlag)) return false;
    std::printf("physics-hash:%016llx\n", static_cast<unsigned long long>(RunScriptedScene()));
    std::fflush(stdout);
    std::_Exit(0);
}();

// Starts this same binary with the flag added to its environment and cuts the 16 hex digits out of
// what it prints. A failure comes back as a message, which can never equal a hash, so the failed
// comparison shows the reason.
std::string RunChildForHash() {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string flag = std::string(kChildFlag) + "=1";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    // The array holds a pointer into `flag`, which therefore has to live until posix_spawn has
    // returned.
    env.push_back(flag.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading: while a writer is open,
    // read would wait for more and never report the end.
    close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (rc != 0) return "spawn failed";
    int status = 0;
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit.
    waitpid(pid, &status, 0);
    const size_t at = text.find("physics-hash:");
    return at == std::string::npos ? "no hash in: " + text : text.substr(at + 13, 16);
}

TEST(DeterminismTest, SameSceneGivesTheSameHashInOneProcess) {
    Layers::Reset();
    EXPECT_EQ(RunScriptedScene(), RunScriptedScene());
}

// What a restart does: everything destroyed and the simulation started afresh. The scene then
// plays as in a new program, whatever the world went through before (its proxies and contacts
// handed out, its step count, a step's worth of time left over).
TEST(DeterminismTest, AfterAFreshStartTheSameSceneGivesTheSameHashAsANewProgram) {
    Layers::Reset();
    const uint64_t fresh = RunScriptedScene();
    EngineConfig config;
    config.fixedFrameTime = 0.02;
    Engine engine(config);
    auto* world = engine.AddService(std::make_unique<PhysicsWorld>());
    PlayScriptedScene(engine, world);
    // 7 x 0.013 s is 0.091 s: at 0.02 s a step that makes four steps and leaves 0.011 s.
    for (int i = 0; i < 7; ++i) engine.RunFrame(0.013);  // leaves part of a step over
    engine.DestroyAllExceptSurvivors();
    // Destroying the objects does not rewind the world; that is left to StartAfresh.
    EXPECT_NE(world->stepCount(), 0u);
    engine.StartAfresh();
    EXPECT_EQ(world->stepCount(), 0u);
    EXPECT_EQ(PlayScriptedScene(engine, world), fresh);
}

TEST(DeterminismTest, SameSceneGivesTheSameHashInAnotherProcess) {
    ASSERT_FALSE(kIsHashChild);
    // The child never calls Reset, so the hashes can agree only if Reset restores the state a new
    // process starts with.
    Layers::Reset();
    char mine[17];
    std::snprintf(mine, sizeof mine, "%016llx", static_cast<unsigned long long>(RunScriptedScene()));
    EXPECT_EQ(RunChildForHash(), std::string(mine));
}

// The world's hash after 30 frames of a floor, a static ledge, a kinematic lift and a ball,
// with `poke` run on them after frame 10.
struct PokeScene {
    // These point into the engine that HashAfter builds and are valid only while its frames run.
    GameObject* ledge;
    RigidBody* lift;
    RigidBody* ball;
};
uint64_t HashAfter(const std::function<void(PokeScene&)>& poke) {
    Layers::Reset();
    EngineConfig config;
    config.fixedFrameTime = 0.02;
    Engine engine(config);
    auto* world = engine.AddService(std::make_unique<PhysicsWorld>());
    engine.CreateObject("floor")->AddComponent<BoxCollider>()->SetSize({20, 1});
    PokeScene scene{};
    scene.ledge = engine.CreateObject("ledge");
    scene.ledge->transform().SetPosition({6, 3, 0});
    scene.ledge->AddComponent<BoxCollider>();
    GameObject* lift = engine.CreateObject("lift");
    lift->transform().SetPosition({-6, 2, 0});
    scene.lift = lift->AddComponent<RigidBody>();
    scene.lift->SetBodyType(BodyType::Kinematic);
    lift->AddComponent<BoxCollider>();
    GameObject* ball = engine.CreateObject("ball");
    ball->transform().SetPosition({0, 4, 0});
    scene.ball = ball->AddComponent<RigidBody>();
    ball->AddComponent<CircleCollider>()->SetRadius(0.4f);
    for (int frame = 0; frame < 30; ++frame) {
        // The poke comes before the eleventh frame, so 20 frames still play after it.
        if (frame == 10) poke(scene);
        engine.RunFrame();
    }
    return world->StateHash();
}

TEST(DeterminismTest, TheHashFollowsEveryBodyThatCanChange) {
    // Bodies nothing moves for many steps are where a cheaper hash or sync would look away.
    const uint64_t untouched = HashAfter([](PokeScene&) {});
    // Two untouched runs have to agree first, or the differences below would prove nothing.
    EXPECT_EQ(HashAfter([](PokeScene&) {}), untouched);
    const struct {
        const char* what;
        std::function<void(PokeScene&)> poke;
    } cases[] = {
        {"a static collider moved by code", [](PokeScene& s) { s.ledge->transform().SetPosition({6, 3.01f, 0}); }},
        {"a static collider turned by code",
         [](PokeScene& s) { s.ledge->transform().SetLocalEulerAngles({0, 0, 1}); }},
        {"a kinematic body teleported", [](PokeScene& s) { s.lift->transform().SetPosition({-6, 2.01f, 0}); }},
        {"a kinematic body set moving", [](PokeScene& s) { s.lift->SetVelocity({0, 0.01f}); }},
        {"a resting body nudged", [](PokeScene& s) { s.ball->SetVelocity({0.01f, 0}); }},
    };
    for (const auto& c : cases) EXPECT_NE(HashAfter(c.poke), untouched) << c.what;
}

}  // namespace
}  // namespace hk::test
