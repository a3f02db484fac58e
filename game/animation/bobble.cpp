/*
 * Works the height out afresh from game time on each update instead of adding up steps, so the
 * frame rate cannot make the hop drift.
 */
#include "game/animation/bobble.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"

#include <cmath>
#include <numbers>

namespace hk {

void Bobble::RegisterType(TypeRegistry& r) {
    r.Component<Bobble>("Bobble")
        .Field("_bobbleHeight", &Bobble::_bobbleHeight)
        .Field("_bobbleSpeed", &Bobble::_bobbleSpeed)
        .Field("_bobbleOffset", &Bobble::_bobbleOffset)
        .Field("_randomizeOffset", &Bobble::_randomizeOffset);
}

void Bobble::OnCreate() {
    // Overwrites `_bobbleOffset` with a phase from one full turn; a chosen offset counts only with
    // `_randomizeOffset` off.
    if (_randomizeOffset) _bobbleOffset = s_random.Value() * 2 * std::numbers::pi_v<float>;
}

float Bobble::HeightAt(double t) const {
    return _bobbleHeight * static_cast<float>(std::fabs(std::sin(_bobbleOffset + t * _bobbleSpeed)));
}

void Bobble::OnUpdate() { transform().SetLocalPosition({0, HeightAt(Time::GameTime()), 0}); }

}  // namespace hk
