/*
 * Keeps its timer running only while the last spawned entity is missing or dead, and asks the pool
 * for another once it reaches 0.
 */
#include "game/entities/entity_spawner.h"

#include "game/entities/base_entity.h"
#include "game/entities/entity_pool.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"

namespace hk {

void EntitySpawner::RegisterType(TypeRegistry& r) {
    r.Component<EntitySpawner>("EntitySpawner")
        .Base<BaseEntity>()
        .Field("_spawnPrefab", &EntitySpawner::_spawnPrefab).TemplateOf<BaseEntity>()
        .Field("_spawnDelay", &EntitySpawner::_spawnDelay).AtLeast(0)
        .Field("_spawnPosition", &EntitySpawner::_spawnPosition)
        .Field("_spawnOffset", &EntitySpawner::_spawnOffset).Within(1000);
}

void EntitySpawner::Init() {
    BaseEntity::Init();
    if (!_spawnPosition) _spawnPosition = &gameObject();
}

void EntitySpawner::ControlledUpdate() {
    if (BaseEntity* e = _spawnedEntity.get(); e && e->_isAlive()) return;
    _spawnDelayTimer -= Time::DeltaTime();
    // With a delay of 2 and frames of 0.5 s, the timer goes 1.5, 1, 0.5, 0, so the fourth update
    // that finds the entity dead spawns.
    if (_spawnDelayTimer > 0) return;
    GameObject* at = _spawnPosition.get();
    if (!at) at = &gameObject();
    Transform& t = at->transform();
    // The offset is added along world axes, not turned with the spawn point.
    _spawnedEntity = EntityPool::Spawn(_spawnPrefab, t.position() + _spawnOffset, t.rotation(), &t);
    _spawnDelayTimer = _spawnDelay;
}

}  // namespace hk
