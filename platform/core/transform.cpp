/*
 * Stores each pose relative to the parent and works out world values by walking up the chain. A
 * write takes the next number from one global counter as its stamp, and a cached world matrix
 * holds as long as the highest stamp on its chain is the one it was built at. World setters
 * convert through the parent and then use the local setters; SetParent relinks both sides and
 * restores the world pose the same way.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace hk {

namespace {
uint64_t g_stampCounter = 0;
uint64_t g_hierarchyEpoch = 0;
}  // namespace

uint64_t Transform::hierarchyEpoch() { return g_hierarchyEpoch; }
uint64_t Transform::latestStamp() { return g_stampCounter; }

void Transform::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    _stamp = ++g_stampCounter;
}

void Transform::SetLocalRotation(Quat q) {
    _localRotation = glm::normalize(q);
    _stamp = ++g_stampCounter;
}

void Transform::SetLocalScale(Vec3 s) {
    _localScale = s;
    _stamp = ++g_stampCounter;
}

// _worldStamp starts at the largest value, so the first read builds the matrix even at stamp 0. A
// point is scaled first, then rotated, then moved, then taken through the parent.
const Mat4& Transform::localToWorldMatrix() const {
    const uint64_t stamp = changeStamp();
    if (stamp == _worldStamp) return _world;
    const Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                       glm::scale(Mat4(1.0f), _localScale);
    _world = _parent ? _parent->localToWorldMatrix() * local : local;
    _worldStamp = stamp;
    return _world;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
    if (!_parent) return _localPosition;
    return Vec3(_parent->localToWorldMatrix() * glm::vec4(_localPosition, 1.0f));
}

void Transform::SetPosition(Vec3 p) {
    if (!_parent) SetLocalPosition(p);
    else SetLocalPosition(Vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
}

Quat Transform::rotation() const {
    return _parent ? glm::normalize(_parent->rotation() * _localRotation) : _localRotation;
}

void Transform::SetRotation(Quat q) {
    if (!_parent) SetLocalRotation(q);
    else SetLocalRotation(glm::inverse(_parent->rotation()) * q);
}

Vec3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * _localScale : _localScale; }

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _parent) return true;
    // IsChildOf counts a transform as its own child, so this also refuses the transform itself as
    // parent.
    if (parent && parent->IsChildOf(*this)) return false;
    // Read before the links change; afterwards these would give the pose under the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    if (_parent) {
        auto& sib = _parent->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    _parent = parent;
    if (parent) parent->_children.push_back(this);

    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3; on an axis where the parent is 0
        // the world value is kept.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    // Needed even without keepWorldPose, where no setter ran: the new chain's highest stamp could
    // otherwise equal the cached one.
    _stamp = ++g_stampCounter;
    ++g_hierarchyEpoch;
    _owner->OnParentChanged();
    return true;
}

// With stamps 5 on the parent and 7 here the result is 7; the next write to the parent takes at
// least 8, so the result changes though this transform did not.
uint64_t Transform::changeStamp() const {
    uint64_t s = _stamp;
    for (const Transform* t = _parent; t; t = t->_parent) s = std::max(s, t->_stamp);
    return s;
}

}  // namespace hk
