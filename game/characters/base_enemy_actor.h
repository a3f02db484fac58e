#pragma once
// An actor the enemy AI steers (BaseEnemyController). It can hurt the knight by touch; every
// enemy in existence is in _enemyActors.
//
// Rules chosen here:
// - Its weapon turns with it: whenever its facing changes, the weapon's visual (and the
//   trigger on it) is turned too, so a shield is held on the side the enemy faces.
// - It plays its "hurt" animation when a hit leaves it alive and "death" when it dies, where
//   its animator has them (the actor's death presentation, shared with the knight).

#include "game/entities/base_actor.h"
#include "platform/physics/collision_listener.h"

#include <vector>

namespace hk {

struct Collision;
class TypeRegistry;

class BaseEnemyActor : public BaseActor, public ICollisionListener {
public:
    static inline std::vector<BaseEnemyActor*> _enemyActors;
    /// The touch attack's push on the knight.
    static constexpr float TOUCH_PUSH = 5;

    bool _hasTouchDamage = false;

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    /// The touch attack: the enemy's base attack on the knight it touches, and a push away.
    void HandleTouchDamage(const Collision& collision);
    void UpdateFacing() override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    int _weaponFacing = 0;  // the facing last given to the weapon: 1 right, -1 left, 0 none yet
};

}  // namespace hk
