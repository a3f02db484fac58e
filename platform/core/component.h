#pragma once
// A part attached to a scene object. Every component hears of its creation,
// enabling, disabling and destruction; behaviours add the per-frame steps.

#include "platform/core/object.h"

namespace hk {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    /// The component's own switch. A disabled component gets no enable notification
    /// and, for behaviours, no per-frame, physics or after-frame calls.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const { return _enableNotified; }
    /// A destroy request for this component or its object is pending.
    bool isDestroying() const;
    /// The at-creation step has run.
    bool isCreated() const { return _created; }

protected:
    /// At creation: once, when the object is first active in the hierarchy
    /// (at once for a live object, at the end of a scene load or clone otherwise).
    virtual void OnCreate() {}
    /// Each time the component becomes active and enabled (after OnCreate).
    virtual void OnEnable() {}
    /// Each time it stops being active and enabled, and before destruction.
    virtual void OnDisable() {}
    /// Once, when destroyed (only if OnCreate ran). The object is still whole here.
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    void RunCreate();
    void RefreshEnabled();

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _enableNotified = false;
    bool _destroying = false;
};

}  // namespace hk
