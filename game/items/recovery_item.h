#pragma once
// Recovery: potions, hit points and magic points, with a floating text of what it gave.

#include "game/items/base_collectable.h"

#include <string>

namespace hk {

class RecoveryItem : public BaseCollectable {
public:
    int _hpRecoveryAmount = 0;
    float _mpRecoveryAmount = 0;
    int _potionsCount = 0;

    /// Potions, then hit points, then magic; the text is thrown even when it is empty.
    void Activate() override;
    /// The floating text for these amounts: the given parts with line breaks between and after.
    static std::string RecoveryText(int hp, float mp, int potions);

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
