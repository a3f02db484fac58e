/*
 * Keeps an object's active state, scene, layer and destruction mark in step with its place in the
 * transform tree. Activity is cached per object and pushed downwards: SetActive and
 * OnParentChanged both end in PropagateActive, which runs creation or disable steps on this object
 * before visiting its children. Components enter through Attach and are created at once, or later
 * by RunCreation when the object becomes active. Destruction here only marks and queues; the
 * engine owns the objects and carries it out.
 */
#include "platform/core/game_object.h"

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/core/routine_scheduler.h"

namespace hk {

namespace {
uint64_t s_layerEpoch = 0;
uint64_t s_componentEpoch = 1;  // 0 is never: what caches start from
}  // namespace

GameObject::GameObject(Engine& engine, uint64_t id, std::string name)
    : _engine(&engine), _id(id), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object) {
    if (object) object->engine().Destroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) component->gameObject().engine().Destroy(component);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("object \"{}\": layer {} is outside 0..31, kept {}", _name, layer, _layer);
        return;
    }
    _layer = layer;
    // Counts accepted calls, even those that set the same layer; a refused value leaves the epoch
    // alone.
    ++s_layerEpoch;
}

uint64_t GameObject::layerEpoch() { return s_layerEpoch; }
uint64_t GameObject::componentEpoch() { return s_componentEpoch; }
void GameObject::ComponentsChanged() { ++s_componentEpoch; }

void GameObject::SetScene(int scene) {
    // A child is left as it is, since its scene must match its root's.
    if (_transform.parent()) return;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->_scene = scene;
        for (Transform* c : go->_transform.children()) stack.push_back(&c->gameObject());
    }
}

void GameObject::SetSurvivesLoads(bool survive) { _transform.root().gameObject()._survivesLoads = survive; }

// Read from the current root, so an object moved under another tree takes that tree's answer.
bool GameObject::survivesLoads() const {
    const Transform* t = &_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()._survivesLoads;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    _components.push_back(std::move(component));
    ComponentsChanged();
    if (auto* b = dynamic_cast<Behaviour*>(c)) _engine->RegisterBehaviour(*b);
    // Runs last, so the component's creation step already finds its owner set and itself in the
    // list.
    if (_batch == 0 && _activeInHierarchy && !_destroying) c->RunCreate();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    const Transform* p = _transform.parent();
    PropagateActive(p ? p->gameObject()._activeInHierarchy : true);
}

void GameObject::PropagateActive(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    // Descendants depend on this object only through this value, so if it stays the same the whole
    // subtree can be skipped.
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    if (now) {
        if (_batch == 0) RunCreation();
    } else {
        // Indexed because a callback may add components and reallocate the list.
        for (size_t i = 0; i < _components.size(); ++i) {
            Component* c = _components[i].get();
            c->RefreshEnabled();
            if (auto* b = dynamic_cast<Behaviour*>(c)) _engine->routines().StopAll(*b);
        }
    }
    // Callbacks above may have changed the hierarchy; walk what is there now, from a copy, as
    // callbacks below may change it again. The copies share one stack, which stops allocating
    // once it is as deep as the deepest walk: pooled entities are switched on and off in play.
    static thread_local std::vector<Transform*> walk;
    // Each call uses only its own range: with three children the outer call holds 0..2, a nested
    // one appends from 3 and shrinks back to 3. Indices survive the reallocation that nesting can
    // cause, iterators would not.
    const size_t first = walk.size();
    walk.insert(walk.end(), _transform.children().begin(), _transform.children().end());
    const size_t end = walk.size();
    for (size_t i = first; i < end; ++i) {
        Transform* child = walk[i];
        // A callback may have moved this child elsewhere; its state then follows its new parent.
        if (child->parent() != &_transform) continue;
        child->gameObject().PropagateActive(_activeInHierarchy);
    }
    walk.resize(first);
}

void GameObject::RunCreation() {
    for (size_t i = 0; i < _components.size(); ++i) {
        // Checked before every component, as the previous one's creation step may have deactivated
        // or destroyed the object.
        if (!_activeInHierarchy || _destroying) return;
        Component* c = _components[i].get();
        if (!c->_created) c->RunCreate();
        else c->RefreshEnabled();
    }
}

void GameObject::OnParentChanged() {
    const Transform* p = _transform.parent();
    if (p) {
        const int scene = p->gameObject()._scene;
        if (scene != _scene) {
            const Transform* keep = _transform.parent();
            _transform._parent = nullptr;  // SetScene works on roots
            SetScene(scene);
            _transform._parent = const_cast<Transform*>(keep);
        }
        // Marked before activity is propagated, so RunCreation stops at once for an object joining
        // a dying tree.
        if (p->gameObject()._destroying && !_destroying) MarkDestroying();
    }
    PropagateActive(p ? p->gameObject()._activeInHierarchy : true);
}

void GameObject::MarkDestroying() {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->_destroying = true;
        // Queued one by one so a child moved out of the tree before the flush still goes.
        go->_engine->_pendingDestroy.emplace_back(go);
        for (Transform* c : go->_transform.children()) stack.push_back(&c->gameObject());
    }
}

}  // namespace hk
