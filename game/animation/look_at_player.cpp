#include "game/animation/look_at_player.h"

#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"

#include <algorithm>

namespace hk {

void LookAtPlayer::RegisterType(TypeRegistry& r) {
    r.Component<LookAtPlayer>("LookAtPlayer").Field("_lookAtLerpRate", &LookAtPlayer::_lookAtLerpRate);
}

Quat LookAtPlayer::TargetRotation(Vec3 offset) {
    const Vec3 flat{offset.x, 0, offset.z};
    if (glm::length(flat) < 1e-6f) return kIdentityRotation;
    // LookRotation points +z along the offset; the quarter turn before it brings +x there instead.
    return LookRotation(flat) * glm::angleAxis(glm::radians(-90.0f), Vec3(0, 1, 0));
}

void LookAtPlayer::OnUpdate() {
    const PlayerController* pc = PlayerController::Instance.get();
    if (!pc) return;
    const PlayerActor* knight = pc->_playerActor.get();
    if (!knight) return;
    const Quat target = TargetRotation(knight->transform().position() - transform().position());
    Quat current = transform().rotation();
    // The shorter way round: q and -q are the same rotation.
    const Quat to = glm::dot(current, target) < 0 ? -target : target;
    const float k = std::clamp(Time::DeltaTime() * _lookAtLerpRate, 0.0f, 1.0f);
    transform().SetRotation(glm::normalize(glm::lerp(current, to, k)));
}

}  // namespace hk
