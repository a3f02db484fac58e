#pragma once
// Merges the shapes of the colliders on its object and its children (down to the next
// rigid body) into one collider: they make no fixtures of their own, and contacts,
// triggers, casts and bounds name the composite. Its own trigger flag, friction,
// bounciness and density apply to the merged shapes; its offset is not used.

#include "platform/core/ref.h"
#include "platform/physics/collider.h"

#include <vector>

namespace hk {

class TypeRegistry;

class CompositeCollider final : public Collider {
public:
    /// Level data: the Collider fields (the offset is unused).
    static void RegisterType(TypeRegistry& r);

    CompositeCollider() = default;

protected:
    void BuildShapes(ShapeBuilder& builder) const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Collider;
    friend class PhysicsWorld;
    void MarkMembersDirty();

    mutable std::vector<Ref<Collider>> _members;  // merged at the last build
};

}  // namespace hk
