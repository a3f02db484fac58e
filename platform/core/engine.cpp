/*
 * Owns the scene objects, services and schedulers, and drives them through each frame in a fixed
 * order. Destroy only marks its target; FlushDestroyed runs the destruction steps and frees the
 * memory, normally near the end of the frame, so pointers stay good until then. Callbacks may
 * create, enable or destroy things at almost any point, so the loops here walk by index and
 * re-read sizes, and a destroyed behaviour leaves a null hole in the list until CompactBehaviours
 * closes it.
 */
#include "platform/core/engine.h"

#include "platform/core/behaviour.h"
#include "platform/log/log.h"
#include "platform/core/timed_call_scheduler.h"
#include "platform/core/routine_scheduler.h"
#include "platform/settings/settings_store.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace hk {

namespace {
// Each engine remembers the one before it and puts it back when it goes, so nested engines must be
// destroyed in the reverse of their creation order.
Engine* g_current = nullptr;
}

namespace {
std::atomic<uint64_t> g_lastEngineSerial{0};
}

Engine::Engine(const EngineConfig& config)
    : _config(config),
      _serial(++g_lastEngineSerial),
      _random(config.seed),
      _routines(std::make_unique<RoutineScheduler>(_clock)),
      _timedCalls(std::make_unique<TimedCallScheduler>(_clock)),
      _settings(std::make_unique<SettingsStore>(config.settingsFile)),
      _previousCurrent(g_current) {
    _clock.fixedDeltaTime = config.fixedStep;
    _clock.maximumDeltaTime = config.maximumDeltaTime;
    g_current = this;
}

Engine::~Engine() {
    // Before the current engine is put back, so that destruction steps calling Current() still
    // reach this one.
    Teardown();
    g_current = _previousCurrent;
}

void Engine::Teardown() {
    // Objects first: their destruction steps may still talk to the services.
    for (int round = 0; round < 8 && !_objects.empty(); ++round) {
        // A destruction step may create new objects, hence the rounds; their limit keeps objects
        // that recreate each other from holding up the exit for ever.
        for (const auto& o : _objects)
            if (!o->_transform.parent()) Destroy(o.get());
        FlushDestroyed();
    }
    // Routines are dropped while the services still stand; the services then go from the back of
    // the list, last one first.
    _routines->Clear();
    while (!_services.empty()) _services.pop_back();
    // Last, so settings changed by destruction steps or by services going down are written too.
    _settings->Flush();
}

Engine& Engine::Current() {
    // The assert is gone in builds with NDEBUG, so an engine must exist here; CurrentOrNull is for
    // callers that can do without one.
    assert(g_current && "no engine is running");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

SettingsStore& Settings() { return Engine::Current().settings(); }

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, _nextId++, std::move(name)));
    GameObject* raw = go.get();
    // The object's place in `_objects`, which lets DestroyNow remove it without a search. It must
    // be kept right whenever the list is reordered.
    raw->_index = _objects.size();
    raw->_scene = _activeScene;
    _objects.push_back(std::move(go));
    if (!_batches.empty()) AddToBatch(*raw);
    if (parent) raw->_transform.SetParent(parent, false);
    return raw;
}

void Engine::AddToBatch(GameObject& go) {
    // The batch's depth counted from 1; 0 means the object waits for none.
    go._batch = static_cast<int>(_batches.size());
    _batches.back().emplace_back(&go);
}

// Batches nest: new objects join the innermost, and each Begin needs its End.
void Engine::BeginCreationBatch() { _batches.emplace_back(); }

void Engine::EndCreationBatch() {
    if (_batches.empty()) return;
    // Taken off the stack before any creation step runs, so objects made by those steps do not
    // join the list being walked.
    std::vector<Ref<GameObject>> batch = std::move(_batches.back());
    _batches.pop_back();
    // All marks are cleared before the first creation step, so no step finds a member of its batch
    // still marked as waiting.
    for (auto& r : batch)
        if (GameObject* go = r.get()) go->_batch = 0;
    for (auto& r : batch) {
        // Looked up again, since an earlier object's creation step may have destroyed or
        // deactivated this one.
        GameObject* go = r.get();
        if (go && go->_activeInHierarchy && !go->_destroying) go->RunCreation();
    }
}

void Engine::RegisterBehaviour(Behaviour& b) {
    b._slot = _behaviours.size();
    _behaviours.push_back(&b);
}

void Engine::QueueStart(Behaviour& b) { _toStart.emplace_back(&b); }

size_t Engine::behaviourCount() const {
    // Skips the holes left by destroyed behaviours.
    return static_cast<size_t>(std::count_if(_behaviours.begin(), _behaviours.end(), [](auto* b) { return b; }));
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : _objects)
        if (!o->_transform.parent()) roots.push_back(o.get());
    return roots;
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->_destroying) return;
    object->MarkDestroying();
}

void Engine::Destroy(Component* component) {
    if (!component || component->_destroying) return;
    component->_destroying = true;
    _pendingComponentDestroy.emplace_back(component);
}

void Engine::DestroyAllExceptSurvivors() {
    // Works on a copied list of roots. The survival flag counts on roots alone; children share
    // their root's fate.
    for (GameObject* root : RootObjects())
        if (!root->_survivesLoads) Destroy(root);
    FlushDestroyed();
}

void Engine::StartAfresh() {
    // The same seed gives the same random series again. The clock runs on; only the unspent
    // physics time is dropped.
    _random.Seed(_config.seed);
    _fixedAccumulator = 0;
    for (const auto& s : _services) s->StartAfresh();
    onStartAfresh.Invoke();
}

void Engine::FlushDestroyed() {
    // Destruction steps may destroy more; the lists are re-read until empty.
    while (!_pendingDestroy.empty() || !_pendingComponentDestroy.empty()) {
        // Moved out first, because destruction steps add to the member list while this one is
        // walked.
        auto components = std::move(_pendingComponentDestroy);
        _pendingComponentDestroy.clear();
        for (auto& r : components)
            if (Component* c = r.get()) DestroyComponentNow(*c);
        auto objects = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& r : objects) {
            GameObject* go = r.get();
            if (!go) continue;
            // Destroy from the topmost destroying ancestor so a tree goes in one piece.
            while (go->_transform.parent() && go->_transform.parent()->gameObject()._destroying)
                go = &go->_transform.parent()->gameObject();
            DestroyNow(*go);
        }
    }
    CompactBehaviours();
}

void Engine::DestroyComponentNow(Component& c) {
    GameObject& go = c.gameObject();
    if (c._enableNotified) {
        // Cleared before the call, so the component already reads as inactive inside OnDisable and
        // is not told twice.
        c._enableNotified = false;
        c.OnDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        // After OnDisable, so that timed calls it scheduled are cancelled as well.
        _routines->StopAll(*b);
        _timedCalls->Cancel(*b, {});
    }
    if (c._created) c.OnDestroy();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        // A hole instead of an erase: a frame loop may be walking the list, and shifting it would
        // skip a behaviour and spoil the stored slots.
        _behaviours[b->_slot] = nullptr;
        _behavioursHaveHoles = true;
    }
    auto& list = go._components;
    // Searched for only now, since OnDestroy may have changed the object's component list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // frees the component
    GameObject::ComponentsChanged();
}

void Engine::DestroyNow(GameObject& root) {
    if (root._tornDown) return;
    std::vector<GameObject*> tree;
    tree.push_back(&root);
    root._tornDown = true;
    auto collectChildren = [&] {
        // The list grows while it is walked, so children of children are found too. The mark keeps
        // an object from being added twice.
        for (size_t i = 0; i < tree.size(); ++i)
            for (Transform* c : tree[i]->_transform.children())
                if (!c->gameObject()._tornDown) {
                    c->gameObject()._tornDown = true;
                    tree.push_back(&c->gameObject());
                }
    };
    collectChildren();
    for (GameObject* go : tree) go->_destroying = true;

    // The whole tree is disabled before the first OnDestroy, so no destruction step meets a part
    // of the tree that is still enabled.
    for (GameObject* go : tree)
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_enableNotified) {
                c->_enableNotified = false;
                c->OnDisable();
            }
        }
    for (size_t t = 0; t < tree.size(); ++t) {
        GameObject* go = tree[t];
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                _routines->StopAll(*b);
                _timedCalls->Cancel(*b, {});
            }
            if (c->_created) c->OnDestroy();
        }
    }
    // Destruction steps may have parented new objects into the tree (they go too, unset up)
    // or moved members out of it (they go anyway: their steps already ran).
    collectChildren();
    for (GameObject* go : tree) {
        Transform* p = go->_transform._parent;
        // Only links to a parent outside the tree are cut, or that parent would keep a pointer to
        // a freed child. Links within the tree go with it.
        if (p && !p->gameObject()._tornDown) {
            auto& sib = p->_children;
            sib.erase(std::remove(sib.begin(), sib.end(), &go->_transform), sib.end());
            go->_transform._parent = nullptr;
        }
    }
    for (GameObject* go : tree) {
        for (auto& c : go->_components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                _behaviours[b->_slot] = nullptr;
                _behavioursHaveHoles = true;
            }
            // Everything is marked dead before anything is freed, as the component destructors
            // below may look at other members of the tree.
            c->MarkDead();
        }
        go->MarkDead();
    }
    for (GameObject* go : tree) go->_components.clear();  // every object still whole while components go
    GameObject::ComponentsChanged();
    for (GameObject* go : tree) {
        const size_t idx = go->_index;
        // The last object takes the freed place: removing index 2 of 10 moves object 9 to 2 and
        // corrects its index. The order of `_objects` is therefore not the order of creation.
        if (idx != _objects.size() - 1) {
            std::swap(_objects[idx], _objects.back());
            _objects[idx]->_index = idx;
        }
        _objects.pop_back();  // frees the object; its transform links are no longer read
    }
}

void Engine::CompactBehaviours() {
    if (!_behavioursHaveHoles) return;
    // Closes the holes and keeps the order, so behaviours still run as they were registered: [A,
    // null, C] becomes [A, C], and C's slot goes from 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < _behaviours.size(); ++r) {
        if (!_behaviours[r]) continue;
        _behaviours[w] = _behaviours[r];
        _behaviours[w]->_slot = w;
        ++w;
    }
    _behaviours.resize(w);
    _behavioursHaveHoles = false;
}

void Engine::RunPendingStarts() {
    // Starts may enable more behaviours; the list is re-read as it grows.
    for (size_t i = 0; i < _toStart.size(); ++i) {
        Behaviour* b = _toStart[i].get();
        // A behaviour switched off and on before its start can be queued twice; the second entry
        // is passed over here.
        if (!b || b->_started || !b->isActiveAndEnabled()) continue;
        b->_started = true;
        b->OnStart();
    }
    // Those still waiting (inactive again before their start) are queued anew on their next enable.
    _toStart.clear();
}

void Engine::RunFixedSteps() {
    const float step = _config.fixedStep;
    // Scaled time is saved up and spent in whole steps: a frame of 0.05 s with a step of 0.02 s
    // runs two and leaves 0.01 s for the next frame.
    _fixedAccumulator += static_cast<double>(_clock.deltaTime);
    int steps = 0;
    const float frameDelta = _clock.deltaTime;
    // The small tolerance lets a step run when rounding leaves the sum a hair short. A step of
    // zero would never use up the time, so it runs none.
    while (_fixedAccumulator + 1e-9 >= step && steps < _config.maxStepsPerFrame && step > 0) {
        _fixedAccumulator -= step;
        ++steps;
        _clock.inFixedStep = true;
        // Code in a physics step reads the fixed step as its frame time; the frame's own value is
        // put back after each step.
        _clock.deltaTime = step;
        _clock.fixedTime += step;
        for (size_t i = 0; i < _behaviours.size(); ++i) {
            Behaviour* b = _behaviours[i];
            if (b && b->CanRun()) b->OnFixedUpdate();
        }
        for (size_t i = 0; i < _services.size(); ++i) _services[i]->PhysicsStep(step);
        _clock.inFixedStep = false;
        _clock.deltaTime = frameDelta;
    }
    // Drops the backlog after a slow frame, which would otherwise make the next ones slower still.
    // With a limit of 4, a step of 0.02 s and 0.2 s to spend, 0.12 s is left over and cut to 0.02
    // s.
    if (steps == _config.maxStepsPerFrame) _fixedAccumulator = std::min<double>(_fixedAccumulator, step);
}

void Engine::RunFrame() {
    // With a fixed frame time the real clock is not read, so each frame advances by the same
    // amount.
    if (_config.fixedFrameTime > 0) {
        RunFrame(_config.fixedFrameTime);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first frame has nothing to measure from and takes a sixtieth of a second.
    const double dt = _lastFrame ? std::chrono::duration<double>(now - *_lastFrame).count() : 1.0 / 60.0;
    _lastFrame = now;
    RunFrame(dt);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFrame(double realDelta) {
    // The limit applies before scaling, so after a long stall unscaled time falls behind the real
    // clock as well.
    const float real = static_cast<float>(std::clamp(realDelta, 0.0, static_cast<double>(_clock.maximumDeltaTime)));
    _clock.frameCount += 1;
    _clock.unscaledDeltaTime = real;
    _clock.deltaTime = real * _clock.timeScale;
    _clock.unscaledTime += real;
    _clock.time += _clock.deltaTime;

    for (size_t i = 0; i < _services.size(); ++i) _services[i]->BeginFrame();
    RunPendingStarts();
    RunFixedSteps();
    // Physics steps may have enabled more behaviours; starting them now lets them update in this
    // same frame. One enabled during the updates waits for the next frame.
    RunPendingStarts();
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->CanRun()) b->OnUpdate();
    }
    // Routines and timed calls run after every update and before the late updates, which therefore
    // see what they changed.
    _routines->RunFramePass();
    _timedCalls->RunPass();
    for (size_t i = 0; i < _services.size(); ++i) _services[i]->AfterUpdate();
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->CanRun()) b->OnLateUpdate();
    }
    for (size_t i = 0; i < _services.size(); ++i) _services[i]->Render();
    _routines->RunEndOfFramePass();
    // After rendering, so objects destroyed during the frame stay whole through it; by EndFrame
    // they are gone.
    FlushDestroyed();
    for (size_t i = 0; i < _services.size(); ++i) _services[i]->EndFrame();
}

}  // namespace hk
