#pragma once
// Scenes at run time: the scene list, background loads and unloads, loads in place,
// the loaded notification and the active scene.
//
// Requests made during a frame take effect in that frame's EndFrame, after its deferred
// destruction, and never depend on game time (they work at time scale 0). A routine that
// polls the operation once per frame therefore sees it done on a later frame. Requests made
// while EndFrame runs them (from at-creation steps or loaded handlers) wait for the next frame.
//
// A load in place destroys every object but the survivors (GameObject::SetSurvivesLoads),
// then loads the scene and makes it active. Survivors keep the scene number they had, which
// is no longer loaded. Additive loads never change the active scene.

#include "platform/core/engine_service.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/data/asset_library.h"
#include "platform/data/scene_handle.h"
#include "platform/data/scene_list.h"
#include "platform/data/scene_operation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

class Engine;
class GameObject;

enum class LoadSceneMode { Single, Additive };

class SceneManager final : public EngineService {
public:
    using LoadedHandler = std::function<void(SceneHandle, LoadSceneMode)>;

    /// `assets` must outlive the manager; the engine owns the manager once added as a service.
    SceneManager(Engine& engine, AssetLibrary& assets);

    /// The current engine's scene manager, or null.
    static SceneManager* Find();

    /// Reads the scene list (e.g. "scenes/scenes.json"); false with the reason on a bad file.
    bool LoadSceneList(std::string_view path, std::string& error);
    /// Replaces the scene list, e.g. with one made in code.
    void SetSceneList(SceneList list) { _list = std::move(list); }
    const SceneList& sceneList() const { return _list; }

    /// Loads the first scene at once and makes it active; for start-up, before the first frame.
    bool LoadFirstScene(int buildIndex, std::string& error);

    /// Loads a scene by build index in the background.
    std::shared_ptr<const SceneOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
    /// The same by path or bare name. An unknown name gives an operation already done and failed.
    std::shared_ptr<const SceneOperation> LoadSceneAsync(std::string_view nameOrPath,
                                                         LoadSceneMode mode = LoadSceneMode::Additive);
    /// Destroys every object of the scene, including objects parented into it at run time.
    /// The active scene cannot be unloaded (the operation fails), nor one that is not loaded.
    std::shared_ptr<const SceneOperation> UnloadSceneAsync(SceneHandle scene);

    /// The scene that clones and new objects without a parent go into; invalid before the first load.
    /// A scene loaded in place is already the active one while its own objects are created.
    SceneHandle ActiveScene() const;
    /// The loaded scene the object belongs to; invalid for survivors of a load in place.
    SceneHandle SceneOf(const GameObject& object) const;
    /// The handle's scene is still loaded.
    bool IsLoaded(SceneHandle scene) const;
    /// Every loaded scene, in load order.
    std::vector<SceneHandle> LoadedScenes() const;

    /// Called for each loaded scene, after its objects' at-creation steps and before their
    /// before-first-frame steps. Never called once `owner` is destroyed. Returns an id for Unsubscribe.
    uint32_t SubscribeLoaded(Object& owner, LoadedHandler handler);
    /// Without an owner: called until unsubscribed.
    uint32_t SubscribeLoaded(LoadedHandler handler);
    /// Removes a handler; unknown ids are ignored.
    void UnsubscribeLoaded(uint32_t id);

    AssetLibrary& assets() { return _assets; }

    /// Runs the frame's requests in order.
    void EndFrame() override;

private:
    struct Request {
        bool unload = false;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Additive;
        SceneHandle target;
        std::shared_ptr<SceneOperation> op;
    };
    struct Subscriber {
        uint32_t id;
        bool owned;
        Ref<Object> owner;
        LoadedHandler handler;
    };

    std::shared_ptr<const SceneOperation> Queue(Request request);
    void Load(int buildIndex, LoadSceneMode mode, SceneOperation& op);
    void Unload(SceneHandle scene, SceneOperation& op);
    void NotifyLoaded(SceneHandle scene, LoadSceneMode mode);

    Engine& _engine;
    AssetLibrary& _assets;
    SceneList _list;
    std::map<int, int> _loaded;  // scene number -> build index
    int _nextId = 0;
    std::vector<Request> _requests;
    std::vector<Subscriber> _subscribers;
    uint32_t _nextSubscriber = 1;
};

}  // namespace hk
