#pragma once
// A numbered place in a level scene where the player appears: after the scene was loaded
// through an exit naming its number, and after each respawn of the player's actor (the
// RespawnPlayer event carries the number of the entry point the player came through).
//
// Rules:
// - Without Main, a player controller or its actor, nothing moves.
// - The camera controller Main holds is switched off for the move and snapped after it; without
//   one the player still moves.

#include "platform/core/behaviour.h"

namespace hk {

class TypeRegistry;

class AreaEntryPoint : public Behaviour {
public:
    int _id = 0;

    /// Places the player here when `targetId` is this point's number.
    void RespawnPlayer(int targetId);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    /// In the running game (scene 0 active) places the player if Main's entry point is this one.
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace hk
