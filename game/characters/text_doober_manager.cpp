/*
 * Spawns a pooled floating text at a point, starts its display and pushes it off with a partly
 * random impulse. OnCreate and OnDestroy keep Instance pointing at a single manager.
 */
#include "game/characters/text_doober_manager.h"

#include "game/characters/text_doober.h"
#include "game/entities/entity_pool.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/data/type_registry.h"
#include "platform/physics/rigid_body.h"

#include <cmath>

namespace hk {

void TextDooberManager::RegisterType(TypeRegistry& r) {
    r.Component<TextDooberManager>("TextDooberManager")
        .Field("_dooberPrefab", &TextDooberManager::_dooberPrefab)
        .Field("_throwForce", &TextDooberManager::_throwForce).Within(1000);
}

void TextDooberManager::OnCreate() {
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void TextDooberManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

TextDoober* TextDooberManager::ThrowDoober(std::string_view txt, Vec3 pos, Color c, float _randomFactor,
                                           float stayTime) {
    auto* doober = dynamic_cast<TextDoober*>(EntityPool::Spawn(_dooberPrefab, pos, Quat(1, 0, 0, 0), &transform()));
    if (!doober) return nullptr;
    // Must come before the impulse: Display makes the body Dynamic, and a body still Static from
    // its last use would not move.
    doober->Display(txt, c, stayTime);
    // With r (-0.6, -0.8), a factor of 0.5 and a _throwForce of (0, 10), the impulse is (-0.3,
    // 10.4).
    const Vec2 r = Random::InsideUnitCircle();
    // The random part only spreads the text sideways and lifts it a little more, never less.
    if (RigidBody* body = doober->_rigidBody.get())
        body->AddImpulse({r.x * _randomFactor + _throwForce.x, std::fabs(r.y * _randomFactor) + _throwForce.y});
    return doober;
}

}  // namespace hk
