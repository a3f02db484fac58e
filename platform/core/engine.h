#pragma once
// The engine: owns every scene object, runs the frame loop and its services.
//
// One frame, in order:
//   services' BeginFrame (input) -> before-first-frame steps of new behaviours ->
//   fixed steps (each: every behaviour's physics step, then services' PhysicsStep) ->
//   before-first-frame steps of behaviours made during the steps -> per-frame steps ->
//   routines waiting for a frame, for time or for a condition -> timed calls ->
//   services' AfterUpdate (tweens) -> after-frame steps -> services' Render -> end-of-frame routines ->
//   deferred destruction -> services' EndFrame.
// Fixed steps use fixedDeltaTime of scaled time, accumulated; at time scale 0 none run.

#include "platform/core/behaviour.h"
#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/time.h"

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hk {

class Behaviour;
class RoutineScheduler;
class TimedCallScheduler;
class SettingsStore;

struct EngineConfig {
    /// Frame time used by every frame; 0 means measure real time.
    double fixedFrameTime = 0;
    float fixedStep = 0.02f;          // physics step, scaled seconds
    int maxStepsPerFrame = 5;         // more are dropped, so a stall cannot spiral
    float maximumDeltaTime = 0.1f;
    uint64_t seed = 0x853c49e6748fea9bULL;
    /// The settings file; empty keeps settings in memory only.
    std::filesystem::path settingsFile;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine most recently constructed and still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& config() const { return _config; }
    FrameClock& clock() { return _clock; }
    RandomSource& random() { return _random; }
    RoutineScheduler& routines() { return *_routines; }
    TimedCallScheduler& timedCalls() { return *_timedCalls; }
    /// Flushed when the engine shuts down, so unflushed writes survive an orderly quit.
    SettingsStore& settings() { return *_settings; }

    /// A live object: components added to it are created at once while it is active,
    /// unless a creation batch is open. A root goes into the active scene.
    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// Destroys every object but the survivors' trees, at once (outside the frame's updates).
    void DestroyAllExceptSurvivors();
    /// After DestroyAllExceptSurvivors, when a new game begins in place of the old: the random
    /// numbers start again from the seed, the physics steps from the first frame's phase, and
    /// every service drops what it kept of the old game's simulation. The same input then plays
    /// the same game as it would from the program's start.
    void StartAfresh();
    /// Called at the end of StartAfresh: what survives loads and keeps a simulation of its own
    /// (a random source for sound variation) starts it again here.
    Signal<> onStartAfresh;
    /// Runs pending destruction now. The frame loop does this after its updates.
    void FlushDestroyed();

    /// While a batch is open, new objects wait; closing it runs their at-creation and
    /// enable steps in creation order, so a whole scene or clone is created before anything starts.
    void BeginCreationBatch();
    void EndCreationBatch();

    int activeScene() const { return _activeScene; }
    void SetActiveScene(int scene) { _activeScene = scene; }

    /// Every live object, in no particular order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    std::vector<GameObject*> RootObjects() const;
    size_t behaviourCount() const;

    /// Services run in the order added and are destroyed after every object.
    template <class S>
    S* AddService(std::unique_ptr<S> service) {
        S* raw = service.get();
        _services.push_back(std::move(service));
        return raw;
    }
    template <class S>
    S* GetService() const {
        // Looked up by the hundred a frame (each sound played, each collider made): the answer
        // is kept per type until this engine gains a service or another engine asks.
        struct Found {
            uint64_t engine = 0;
            size_t services = 0;
            S* service = nullptr;
        };
        static thread_local Found found;
        if (found.engine == _serial && found.services == _services.size()) return found.service;
        found = {_serial, _services.size(), nullptr};
        for (const auto& s : _services)
            if (auto* t = dynamic_cast<S*>(s.get())) {
                found.service = t;
                break;
            }
        return found.service;
    }

    /// One frame with the configured fixed frame time, or the real time since the last frame.
    void RunFrame();
    /// One frame of `realDelta` seconds (capped at maximumDeltaTime).
    void RunFrame(double realDelta);
    void RunFrames(int count);

    void RequestQuit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    void RegisterBehaviour(Behaviour& b);
    void QueueStart(Behaviour& b);
    void RunPendingStarts();
    void RunFixedSteps();
    void AddToBatch(GameObject& go);
    void DestroyNow(GameObject& root);
    void DestroyComponentNow(Component& c);
    void CompactBehaviours();
    void Teardown();

    EngineConfig _config;
    const uint64_t _serial;  // unique among the engines of the process, for GetService
    FrameClock _clock;
    RandomSource _random;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<TimedCallScheduler> _timedCalls;
    std::unique_ptr<SettingsStore> _settings;
    std::vector<std::unique_ptr<EngineService>> _services;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Behaviour*> _behaviours;  // null slots until compacted
    bool _behavioursHaveHoles = false;
    std::vector<Ref<Behaviour>> _toStart;  // became active and enabled, not started yet
    std::vector<Ref<GameObject>> _pendingDestroy;
    std::vector<Ref<Component>> _pendingComponentDestroy;
    std::vector<std::vector<Ref<GameObject>>> _batches;
    uint64_t _nextId = 1;
    int _activeScene = 0;
    double _fixedAccumulator = 0;
    bool _quitRequested = false;
    std::optional<std::chrono::steady_clock::time_point> _lastFrame;
    Engine* _previousCurrent = nullptr;
};

/// The current engine's settings store.
SettingsStore& Settings();

}  // namespace hk
