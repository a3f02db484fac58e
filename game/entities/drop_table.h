#pragma once
// What a dying actor may drop: a data asset of independent chances, rolled on the game's
// seeded random, so a replay drops the same things.

#include "platform/data/template_ref.h"

#include <vector>

namespace hk {

class TypeRegistry;

class DropTable {
public:
    struct DropData {
        TemplateRef _prefab;
        /// 0 never, 1 always.
        float _probability = 1;
    };

    std::vector<DropData> _drops;

    /// This death's drops, in table order: each entry whose draw in [0, 1] is at most its chance.
    std::vector<TemplateRef> GetDrops() const;
    /// The same into `out` (emptied first), which keeps its room from one death to the next.
    void GetDrops(std::vector<TemplateRef>& out) const;

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
