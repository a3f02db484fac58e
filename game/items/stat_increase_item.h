#pragma once
// A stat increase: maximum hit points, magic points and potions, and base attack. Raising a
// maximum fills it up. No floating text.

#include "game/items/base_collectable.h"

namespace hk {

class StatIncreaseItem : public BaseCollectable {
public:
    int _maxHp = 0;
    int _maxMp = 0;
    int _baseAtk = 0;
    int _maxPotions = 0;

    void Activate() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
