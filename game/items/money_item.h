#pragma once
// Money: adds _value to the player's purse and throws "+$N" in gold over the knight.

#include "game/items/base_collectable.h"
#include "platform/core/color.h"

namespace hk {

class MoneyItem : public BaseCollectable {
public:
    static constexpr Color TEXT_COLOR{1, 0.92156863f, 0.015686275f, 1};
    int _value = 0;

    void Activate() override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
