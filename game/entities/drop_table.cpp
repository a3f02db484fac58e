/*
 * Turns a table into the templates one death yields, spending one random draw per entry whatever
 * the earlier entries gave, so a call advances the random sequence by exactly the table's length.
 */
#include "game/entities/drop_table.h"

#include "game/entities/base_entity.h"

#include "platform/core/random.h"
#include "platform/data/type_registry.h"

namespace hk {

void DropTable::RegisterType(TypeRegistry& r) {
    r.Record<DropData>("DropData")
        .Field("_prefab", &DropData::_prefab).TemplateOf<BaseEntity>()
        .Field("_probability", &DropData::_probability).AtLeast(0).AtMost(1);
    r.Record<DropTable>("DropTable").Field("_drops", &DropTable::_drops);
}

std::vector<TemplateRef> DropTable::GetDrops() const {
    // Allocates a new list per call; callers with a buffer to reuse take the other overload.
    std::vector<TemplateRef> out;
    GetDrops(out);
    return out;
}

void DropTable::GetDrops(std::vector<TemplateRef>& out) const {
    out.clear();
    for (const DropData& d : _drops)
        if (Random::Value() <= d._probability) out.push_back(d._prefab);
}

}  // namespace hk
