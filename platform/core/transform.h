#pragma once
// Position, rotation and scale of a scene object, relative to its parent.

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace hk {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_owner; }

    // Local pose, relative to the parent.
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q);
    /// Local rotation as Euler degrees (see QuatFromEuler for the order).
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
    Vec3 localEulerAngles() const { return EulerFromQuat(_localRotation); }
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);

    // World pose.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    /// Product of the scales up the chain (exact while no parent is rotated against a non-uniform scale).
    Vec3 lossyScale() const;
    /// Cached; recomputed on the first read after this transform or an ancestor changed.
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

    /// World axes after rotation: a 180° turn about y points `right` along -x.
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    // Hierarchy.
    Transform* parent() const { return _parent; }
    const std::vector<Transform*>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int i) const { return _children.at(static_cast<size_t>(i)); }
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    /// Re-parent; with `keepWorldPose` the world position, rotation and scale stay as they were.
    /// Null detaches to the root. Refuses (returns false) to make a cycle.
    bool SetParent(Transform* parent, bool keepWorldPose = true);

    /// Bumped on every write to this transform or any ancestor's; lets services spot moves by code.
    uint64_t changeStamp() const;
    /// Bumped whenever any transform anywhere changes parent; lets services keep what they
    /// derived from the hierarchy until it changes.
    static uint64_t hierarchyEpoch();
    /// The stamp of the latest write to any transform: equal twice, nothing moved in between.
    static uint64_t latestStamp();

private:
    friend class GameObject;
    friend class Engine;

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{0, 0, 0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1, 1, 1};
    uint64_t _stamp = 0;
    // The world matrix as of changeStamp() == _worldStamp; rebuilt on the first read after a change.
    mutable Mat4 _world{1.0f};
    mutable uint64_t _worldStamp = UINT64_MAX;
};

}  // namespace hk
