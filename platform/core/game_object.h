#pragma once
// A scene object: name, active flag, layer, transform and components.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace hk {

class Engine;

class GameObject final : public Object {
public:
    /// Creates a live object in the current engine (see Engine::CreateObject).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// Deferred: takes effect after the frame's updates. Children go too.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);

    ~GameObject() override;

    Engine& engine() const { return *_engine; }
    uint64_t id() const { return _id; }
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool activeSelf() const { return _activeSelf; }
    /// Own flag and every ancestor's flag.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    /// Physics layer, 0..31. Out-of-range values are refused with a warning.
    int layer() const { return _layer; }
    /// Bumped whenever any object's layer is set; lets services skip checking every layer.
    static uint64_t layerEpoch();
    /// Bumped whenever a component is added to or taken from any object; lets services keep
    /// what they found by looking components up until it changes.
    static uint64_t componentEpoch();
    void SetLayer(int layer);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    /// The scene this object belongs to (children share their root's scene).
    int scene() const { return _scene; }
    /// Moves this object's tree into `scene`; only for roots (children follow their root).
    void SetScene(int scene);

    /// Root objects marked so outlive loads of a scene in place. Marks this object's root.
    void SetSurvivesLoads(bool survive = true);
    bool survivesLoads() const;

    /// A destroy request for this object or an ancestor is pending.
    bool isDestroying() const { return _destroying; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    /// First component of type T (subclasses and interfaces match) on this object.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroying) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroying) out.push_back(t);
    }
    /// This object, then its children depth-first in sibling order. Inactive children are
    /// searched too unless `includeInactive` is false.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (Transform* child : _transform.children())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    /// This object, then its parents, nearest first.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Transform;
    static void ComponentsChanged();
    friend class Component;
    GameObject(Engine& engine, uint64_t id, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void PropagateActive(bool parentActive);
    void RunCreation();  // at-creation and enable steps of components not yet created
    void MarkDestroying();

    Engine* _engine;
    uint64_t _id;
    std::string _name;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    int _scene = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    bool _survivesLoads = false;
    bool _tornDown = false;  // its destruction has begun
    int _batch = 0;  // depth of the creation batch holding back this object's set-up, 0 = none
    size_t _index = 0;  // position in the engine's object list
};

}  // namespace hk
