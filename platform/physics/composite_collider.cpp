/*
 * Builds one collider out of many: BuildShapes collects the colliders on this object and below
 * that resolve to this composite and lets each add its shapes in its own frame. Switching the
 * composite on or off marks them for rebuilding.
 */
#include "platform/physics/composite_collider.h"

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_builder.h"

#include <vector>

namespace hk {

void CompositeCollider::BuildShapes(ShapeBuilder& builder) const {
    std::vector<Collider*> members;
    gameObject().GetComponentsInChildren(members, false);
    _members.clear();
    for (Collider* m : members) {
        if (m == this || !m->ShouldExist() || m->FindComposite() != this) continue;
        _members.emplace_back(m);
        const Affine2 frame = FrameToBody(m->transform());
        // The frame the member was merged with, recorded here because its own build makes no
        // fixtures.
        m->_builtFrame = frame;
        builder.SetFrame(frame);
        m->BuildShapes(builder);
    }
}

void CompositeCollider::OnEnable() {
    Collider::OnEnable();
    MarkMembersDirty();
}

void CompositeCollider::OnDisable() {
    Collider::OnDisable();
    MarkMembersDirty();
}

void CompositeCollider::MarkMembersDirty() {
    if (!_world) return;
    std::vector<Collider*> members;
    gameObject().GetComponentsInChildren(members, false);
    for (Collider* m : members)
        if (m != this) m->MarkShapeChanged();
}

}  // namespace hk
