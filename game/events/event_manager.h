#pragma once
// The game-wide events. They live as long as the program: restarts and scene loads leave
// their registrations alone.

#include "game/events/event_callback.h"
#include "game/items/ability_id.h"

namespace hk {

class PlayerActor;

class EventManager {
public:
    EventManager() = delete;

    static inline EventCallback<> onSceneChanged;
    static inline EventCallback<> onGameStarted;
    static inline EventCallback<int> onPlayerHpChanged;
    static inline EventCallback<float> onPlayerMpChanged;
    static inline EventCallback<int> onPlayerPotionsCountChanged;
    static inline EventCallback<int> onPlayerMaxHpChanged;
    static inline EventCallback<float> onPlayerMaxMpChanged;
    static inline EventCallback<int> onPlayerMaxPotionsChanged;
    static inline EventCallback<int> onPlayerBaseAtkChanged;
    static inline EventCallback<int> onPlayerMoneyChanged;
    static inline EventCallback<PlayerActor*> onPlayerToggle;
    static inline EventCallback<AbilityId> onPlayerAbilityUnlock;
    static inline EventCallback<int> RespawnPlayer;
    static inline EventCallback<> onPlayerDeath;
    /// A stage's end sequence began (the sword met its dragon); the argument is that stage's index.
    static inline EventCallback<int> onStageEndStarted;
};

}  // namespace hk
