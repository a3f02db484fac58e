#pragma once
// Keeps one entity of a template alive at a spawn point: the first on the spawner's first
// frame, each later one _spawnDelay seconds after the one before died. The entity comes from
// the pool, so a respawn reuses the one that died.

#include "game/entities/base_entity.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/template_ref.h"

namespace hk {

class TypeRegistry;

class EntitySpawner : public BaseEntity {
public:
    TemplateRef _spawnPrefab;
    float _spawnDelay = 2;
    /// Where, turned how, and under what the entity appears; the spawner's own object when unset.
    Ref<GameObject> _spawnPosition;
    Vec3 _spawnOffset{0, 0.5f, 0};
    float _spawnDelayTimer = 0;
    Ref<BaseEntity> _spawnedEntity;

    void Init() override;
    void ControlledUpdate() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
