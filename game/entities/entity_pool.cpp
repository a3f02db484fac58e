/*
 * Hands out dead entities again before cloning new ones. Spawn has Reuse walk the template's list
 * from a remembered index; a dead entity found there is revived, otherwise Clone appends a new
 * one. NoteDeath pulls that index back when an entity dies, which is what lets the walk skip the
 * living without missing the dead.
 */
#include "game/entities/entity_pool.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/data/template.h"

#include <algorithm>

namespace hk {

BaseEntity* EntityPool::Reuse(std::vector<Ref<BaseEntity>>& list, size_t& from) {
    for (size_t i = std::min(from, list.size()); i < list.size();) {
        BaseEntity* e = list[i].get();
        if (!e || e->gameObject().isDestroying()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // Every later entry has moved down one slot; without this, NoteDeath would look in the
            // wrong place.
            for (size_t j = i; j < list.size(); ++j)
                if (BaseEntity* later = list[j].get()) later->_poolIndex = j;
            // The next entry now sits at i, so i must not advance.
            continue;
        }
        if (!e->_isAlive()) {
            from = i;  // revived next, but only then known alive
            return e;
        }
        ++i;
    }
    // A clone appended next lands on exactly this index.
    from = list.size();
    return nullptr;
}

void EntityPool::NoteDeath(const BaseEntity& entity) {
    if (!entity._prefab) return;
    auto it = s_firstMaybeDead.find(entity._prefab);
    if (it == s_firstMaybeDead.end()) return;
    const auto list = _entityMapping.find(entity._prefab);
    const size_t at = entity._poolIndex;
    // Not where it was put (a list changed by hand): walk it all again.
    const bool found = list != _entityMapping.end() && at < list->second.size() && list->second[at].get() == &entity;
    // The index only moves back here: deaths at 7, 3 and 9 leave it at 3.
    it->second = found ? std::min(it->second, at) : 0;
}

BaseEntity* EntityPool::Clone(const TemplateRef& prefab, std::vector<Ref<BaseEntity>>& list, const Vec3* pos,
                              const Quat* rot, Transform* parent) {
    GameObject* go = pos ? Instantiate(prefab, *pos, *rot, parent) : Instantiate(prefab, parent);
    if (!go) return nullptr;
    BaseEntity* e = go->GetComponent<BaseEntity>();
    if (!e) {
        Log::Error("{}: the pool makes entities, and this template has no entity on its root", prefab.path());
        GameObject::Destroy(go);
        return nullptr;
    }
    e->_prefab = prefab;
    // Read after instantiation and just before the append, so it is the slot the append fills.
    e->_poolIndex = list.size();
    list.emplace_back(e);
    return e;
}

BaseEntity* EntityPool::Spawn(const TemplateRef& prefab) {
    if (!prefab) return nullptr;
    std::vector<Ref<BaseEntity>>& list = _entityMapping[prefab];
    BaseEntity* e = Reuse(list, s_firstMaybeDead[prefab]);
    if (!e) return Clone(prefab, list, nullptr, nullptr, nullptr);
    e->TriggerRevive();
    return e;
}

BaseEntity* EntityPool::Spawn(const TemplateRef& prefab, Vec3 pos, Quat rot, Transform* parent) {
    if (!prefab) return nullptr;
    std::vector<Ref<BaseEntity>>& list = _entityMapping[prefab];
    BaseEntity* e = Reuse(list, s_firstMaybeDead[prefab]);
    // A new clone is made in place, so its creation steps already see where it stands.
    if (!e) return Clone(prefab, list, &pos, &rot, parent);
    // Revived before it is moved, so whatever the revival runs at once still sees the old pose,
    // unlike a new clone.
    e->TriggerRevive();
    Transform& t = e->transform();
    t.SetPosition(pos);
    t.SetRotation(rot);
    if (t.parent() != parent) t.SetParent(parent, true);
    return e;
}

size_t EntityPool::Count(const TemplateRef& prefab) {
    auto it = _entityMapping.find(prefab);
    return it == _entityMapping.end() ? 0 : it->second.size();
}

}  // namespace hk
