#pragma once
// The names of the keys a prompt tells the player to press, as they are bound now: the
// keyboard's keys, or the controller's buttons while a controller is the thing in use (the last
// key or button that went down decides). Prompt texts are templates whose placeholders are the
// actions, always in this order.

#include "game/player/player_actions.h"
#include "platform/text/composite_format.h"

#include <cstdint>
#include <vector>

namespace hk {

class PromptKeys {
public:
    /// The placeholders of a prompt's text: the actions in kPlayerActions' order.
    static constexpr int kActions = static_cast<int>(kPlayerActions.size());

    PromptKeys() = delete;

    /// Notes which device this frame's first press came from; once a frame is enough, later
    /// calls in the same frame return at once.
    static void Observe();
    static bool padInUse() { return s_padInUse; }
    /// The six names in placeholder order, each a key cap in the prompts' highlight colour.
    static std::vector<FormatArg> Names();
    /// Changes whenever a name would: another binding, the other device.
    static uint64_t Signature();

private:
    static inline bool s_padInUse = false;
    static inline int64_t s_observedFrame = -1;
};

}  // namespace hk
