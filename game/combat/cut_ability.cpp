#include "game/combat/cut_ability.h"

#include "game/combat/i_cuttable.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"

namespace hk {

namespace {
// Cut levels are small steps of strength; beyond this is a typing slip in the level data.
constexpr float kMostCutLevel = 100;
}  // namespace

void CutAbility::RegisterType(TypeRegistry& r) {
    r.Component<CutAbility>("CutAbility")
        .Base<BaseAbility>()
        .Field("_cutLevel", &CutAbility::_cutLevel).AtLeast(0).AtMost(kMostCutLevel);
}

void CutAbility::OnTriggerEnter(Collider& other) {
    BaseAbility::OnTriggerEnter(other);
    if (ICuttable* cuttable = other.gameObject().GetComponentInParent<ICuttable>()) cuttable->Cut(_cutLevel);
}

}  // namespace hk
