/*
 * Keeps two stored flags, earned and switched on, and brings a trail renderer in line with them.
 * Writers flush the store and raise the shared s_changes; each trail compares that with its own
 * _seen in late update.
 */
#include "game/player/blade_trail.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/trail_renderer.h"
#include "platform/settings/settings_store.h"

namespace hk {

void BladeTrail::RegisterType(TypeRegistry& r) {
    r.Component<BladeTrail>("BladeTrail").Field("_trail", &BladeTrail::_trail);
}

bool BladeTrail::Unlocked() { return Settings().GetInt(UNLOCKED_KEY, 0) != 0; }

// The default of 1 draws nothing in a fresh profile, because Shown also asks for Unlocked.
bool BladeTrail::Enabled() { return Settings().GetInt(KEY, 1) != 0; }

void BladeTrail::SetEnabled(bool on) {
    Settings().SetInt(KEY, on ? 1 : 0);
    Settings().Flush();
    ++s_changes;
}

void BladeTrail::Unlock() {
    Settings().SetInt(UNLOCKED_KEY, 1);
    Settings().SetInt(KEY, 1);
    Settings().Flush();
    ++s_changes;
}

void BladeTrail::OnStart() {
    if (!_trail) _trail = gameObject().GetComponent<TrailRenderer>();
}

void BladeTrail::OnLateUpdate() {
    // _seen starts at -1 and s_changes at 0, so the first late update reads the store even without
    // a write.
    if (_seen == s_changes) return;
    _seen = s_changes;
    TrailRenderer* trail = _trail.get();
    if (!trail) return;
    const bool on = Shown();
    if (trail->enabled() == on) return;
    trail->Clear();
    trail->SetEnabled(on);
}

}  // namespace hk
