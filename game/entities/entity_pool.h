#pragma once
// The one way to make entities during play: an entity that died is kept and handed out again
// for the template it was made from, so drops, floating texts and projectiles create nothing
// once the pool holds enough of them.
//
// Rules chosen here:
// - Entries whose object has been destroyed (with its scene, or a collected item placed in a
//   level) are dropped from their list when a walk meets them, so the lists do not grow with
//   every scene that comes and goes.
// - A template without a BaseEntity on its root is cloned, logged once and yields null; the
//   clone is destroyed again.

#include "game/entities/base_entity.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"

#include <unordered_map>
#include <vector>

namespace hk {

class Transform;

class EntityPool {
public:
    /// Every entity the pool made, per template, in creation order.
    static inline std::unordered_map<TemplateRef, std::vector<Ref<BaseEntity>>> _entityMapping;

    /// A living entity of `prefab`: the first dead one made from it, revived, else a new clone.
    static BaseEntity* Spawn(const TemplateRef& prefab);
    /// The same, placed at world `pos` and `rot`, then put under `parent` keeping that pose.
    static BaseEntity* Spawn(const TemplateRef& prefab, Vec3 pos, Quat rot, Transform* parent);

    /// How many entities of `prefab` the pool holds, living or dead.
    static size_t Count(const TemplateRef& prefab);
    /// Forgets every entity (tests; a new engine).
    static void Clear() {
        _entityMapping.clear();
        s_firstMaybeDead.clear();
    }
    /// `entity` has just died or is being destroyed: the next walk of its template's list starts
    /// no later than it.
    static void NoteDeath(const BaseEntity& entity);

private:
    // Per template, an index before which every entry is alive: a storm of drops keeps
    // hundreds alive, and each spawn would walk past them all.
    static inline std::unordered_map<TemplateRef, size_t> s_firstMaybeDead;

    static BaseEntity* Reuse(std::vector<Ref<BaseEntity>>& list, size_t& from);
    static BaseEntity* Clone(const TemplateRef& prefab, std::vector<Ref<BaseEntity>>& list, const Vec3* pos,
                             const Quat* rot, Transform* parent);
};

}  // namespace hk
