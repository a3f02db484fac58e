#pragma once
// A weapon that flies on its own: handed out by the pool, launched with a velocity, it damages
// the first actor it may damage and vanishes, or vanishes when its life time runs out. A weapon
// allowed to deflect sends it back at its shooter: it then belongs to the deflector, flies on
// the deflector's layer and wears its deflected look. Every projectile, flying or pooled, is
// destroyed when the scene changes.
//
// Rules chosen here:
// - A deflected projectile flies at the centre of its shooter's collider (our actors stand on
//   their feet, so their position is at the bottom); at the shooter's position without one.
//   With no shooter it turns straight back.
// - An unset _renderer is the first renderer on the projectile's own object.

#include "game/combat/base_weapon.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/render/material.h"

namespace hk {

class BaseActor;
class Renderer;
class TrailRenderer;
class TypeRegistry;

class BaseProjectile : public BaseWeapon {
public:
    float _lifeTime = 5;
    float _lifeTimer = 0;
    bool _canBeDeflected = false;
    Ref<TrailRenderer> _trail;
    AssetRef<const Material> _defaultMaterial;
    AssetRef<const Material> _deflectedMaterial;
    Ref<Renderer> _renderer;

    /// `force`'s x and y become the velocity; `layer` the layer of the collider's object.
    virtual void LaunchTowards(Vec3 force, int layer);
    virtual void Deflect(BaseActor* deflector, float force, int layer);
    /// Destroys the projectile's object.
    void OnSceneChanged();

    void Init() override;
    void Revive() override;
    void Kill() override;
    void ControlledUpdate() override;
    void Use() override;
    void DealDamage(BaseActor* target, Collider& collider) override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void SetLook(const AssetRef<const Material>& material);
};

}  // namespace hk
