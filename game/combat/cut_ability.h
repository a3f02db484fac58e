#pragma once
// An ability that hits like any weapon and also cuts: what its trigger touches that carries an
// ICuttable (on the touched object or above it) is cut at _cutLevel.

#include "game/combat/base_ability.h"

namespace hk {

class TypeRegistry;

class CutAbility : public BaseAbility {
public:
    /// Strength of its cuts: a cut severs what asks for this much or less.
    int _cutLevel = 0;

    void OnTriggerEnter(Collider& other) override;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
