/*
 * Keeps the first instance across scene loads by recording it in the static s_kept; a later
 * instance finds it and destroys its own object.
 */
#include "game/flow/test.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"

namespace hk {

void Test::RegisterType(TypeRegistry& r) { r.Component<Test>("Test"); }

void Test::OnStart() {
    // A kept object already being destroyed does not count, so the newcomer takes its place.
    if (s_kept && s_kept.get() != this && !s_kept->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    s_kept = this;
    gameObject().SetSurvivesLoads();
}

}  // namespace hk
