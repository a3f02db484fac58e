/*
 * Queues scene loads and unloads, runs them in request order at the end of the frame, and reports
 * each result through an operation shared with the caller. Load and Unload write the outcome, and
 * EndFrame then marks it done. `_loaded` decides which scenes count as loaded for the queries, so
 * both keep it in step with the engine's objects. LoadFirstScene skips the queue and calls Load
 * directly.
 */
#include "platform/data/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

#include <fmt/format.h>

namespace hk {

SceneManager::SceneManager(Engine& engine, AssetLibrary& assets) : _engine(engine), _assets(assets) {}

SceneManager* SceneManager::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetService<SceneManager>() : nullptr;
}

bool SceneManager::LoadSceneList(std::string_view path, std::string& error) { return _list.Load(_assets, path, error); }

bool SceneManager::LoadFirstScene(int buildIndex, std::string& error) {
    auto op = std::make_shared<SceneOperation>();
    Load(buildIndex, LoadSceneMode::Single, *op);
    error = op->error();
    return !op->failed();
}

std::shared_ptr<const SceneOperation> SceneManager::Queue(Request request) {
    // The queue and the caller share this object, so the request can still finish if the caller
    // drops its pointer.
    request.op = std::make_shared<SceneOperation>();
    auto op = request.op;
    _requests.push_back(std::move(request));
    return op;
}

std::shared_ptr<const SceneOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    Request r;
    r.buildIndex = buildIndex;
    r.mode = mode;
    return Queue(std::move(r));
}

std::shared_ptr<const SceneOperation> SceneManager::LoadSceneAsync(std::string_view nameOrPath, LoadSceneMode mode) {
    const int index = _list.IndexOf(nameOrPath);
    if (index < 0) {
        auto op = std::make_shared<SceneOperation>();
        op->_error = fmt::format("no scene \"{}\" in the scene list", nameOrPath);
        op->_done = true;
        Log::Error("{}", op->_error);
        return op;
    }
    return LoadSceneAsync(index, mode);
}

std::shared_ptr<const SceneOperation> SceneManager::UnloadSceneAsync(SceneHandle scene) {
    // The handle is checked when the request runs: of two queued unloads of one scene, the second
    // fails.
    Request r;
    r.unload = true;
    r.target = scene;
    return Queue(std::move(r));
}

void SceneManager::EndFrame() {
    // Taken out first, since steps run by the loop may queue more requests; those land in the
    // emptied `_requests` for the next call.
    auto requests = std::move(_requests);
    _requests.clear();
    for (Request& r : requests) {
        if (r.unload) Unload(r.target, *r.op);
        else Load(r.buildIndex, r.mode, *r.op);
        // Set after the loaded handlers have run, so a handler that polls its own load still sees
        // it pending.
        r.op->_done = true;
        if (r.op->failed()) Log::Error("{}", r.op->_error);
    }
}

void SceneManager::Load(int buildIndex, LoadSceneMode mode, SceneOperation& op) {
    const std::string& path = _list.PathAt(buildIndex);
    if (path.empty()) {
        op._error = fmt::format("no scene with build index {} (the list has {})", buildIndex, _list.size());
        return;
    }
    std::string error;
    // Checked before anything is destroyed, so a bad file leaves the running scenes alone.
    if (!_assets.LoadScene(path, error)) {
        op._error = error;
        return;
    }
    if (mode == LoadSceneMode::Single) {
        _engine.DestroyAllExceptSurvivors();
        _engine.StartAfresh();
        // Survivors keep their old scene number, and with its entry gone SceneOf gives them an
        // invalid handle.
        _loaded.clear();
    }
    const int id = _nextId++;
    if (mode == LoadSceneMode::Single) _engine.SetActiveScene(id);
    // Known before its objects are created, so their creation steps can ask which scene is active.
    _loaded[id] = buildIndex;
    if (!_assets.InstantiateScene(path, _engine, id, error)) {
        // Takes back the early entry, but the number stays used: if load 3 fails here, the next
        // gets 4.
        _loaded.erase(id);
        op._error = error;
        return;
    }
    op._scene = SceneHandle(id, buildIndex);
    NotifyLoaded(op._scene, mode);
}

void SceneManager::Unload(SceneHandle scene, SceneOperation& op) {
    // Set before the checks, so even a failed unload names the scene it was asked for.
    op._scene = scene;
    if (!IsLoaded(scene)) {
        op._error = fmt::format("scene {} (build index {}) is not loaded", scene.id(), scene.buildIndex());
        return;
    }
    if (scene.id() == _engine.activeScene()) {
        op._error = fmt::format("the active scene (build index {}) cannot be unloaded", scene.buildIndex());
        return;
    }
    // Removed first, so code that runs during the destruction already sees the scene as not
    // loaded.
    _loaded.erase(scene.id());
    for (GameObject* root : _engine.RootObjects())
        if (root->scene() == scene.id()) _engine.Destroy(root);
    // Requests run after the frame's deferred destruction, so without this flush the operation
    // could read done while the objects remain.
    _engine.FlushDestroyed();
}

void SceneManager::NotifyLoaded(SceneHandle scene, LoadSceneMode mode) {
    // Handlers may subscribe or unsubscribe, which would upset a loop over `_subscribers` itself.
    // One added during the loop is first called for the next scene.
    const auto snapshot = _subscribers;
    for (const Subscriber& s : snapshot) {
        // Tested at each turn, because an earlier handler may have destroyed this owner.
        if (s.owned && !s.owner) continue;
        // An earlier handler may have unsubscribed this one.
        bool still = false;
        for (const Subscriber& live : _subscribers) still |= live.id == s.id;
        if (still) s.handler(scene, mode);
    }
    std::erase_if(_subscribers, [](const Subscriber& s) { return s.owned && !s.owner; });
}

SceneHandle SceneManager::ActiveScene() const {
    const int id = _engine.activeScene();
    auto it = _loaded.find(id);
    return it == _loaded.end() ? SceneHandle() : SceneHandle(id, it->second);
}

SceneHandle SceneManager::SceneOf(const GameObject& object) const {
    auto it = _loaded.find(object.scene());
    return it == _loaded.end() ? SceneHandle() : SceneHandle(it->first, it->second);
}

bool SceneManager::IsLoaded(SceneHandle scene) const {
    auto it = _loaded.find(scene.id());
    // Both numbers must match, so a handle built with a loaded id but another build index is
    // refused.
    return it != _loaded.end() && it->second == scene.buildIndex();
}

std::vector<SceneHandle> SceneManager::LoadedScenes() const {
    std::vector<SceneHandle> out;
    // The map sorts by scene number and numbers only grow, which gives load order.
    for (const auto& [id, index] : _loaded) out.emplace_back(id, index);
    return out;
}

uint32_t SceneManager::SubscribeLoaded(Object& owner, LoadedHandler handler) {
    _subscribers.push_back({_nextSubscriber, true, Ref<Object>(&owner), std::move(handler)});
    return _nextSubscriber++;
}

uint32_t SceneManager::SubscribeLoaded(LoadedHandler handler) {
    // The false flag tells "no owner" from "owner destroyed"; with true, the empty reference would
    // get the handler dropped.
    _subscribers.push_back({_nextSubscriber, false, {}, std::move(handler)});
    return _nextSubscriber++;
}

void SceneManager::UnsubscribeLoaded(uint32_t id) {
    std::erase_if(_subscribers, [id](const Subscriber& s) { return s.id == id; });
}

}  // namespace hk
