/*
 * Shows a short floating text where the player's actor stands, looking up the player and the text
 * manager on each call, so callers need no null checks of their own.
 */
#include "game/items/item_feedback.h"

#include "game/characters/text_doober_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/core/transform.h"

namespace hk {

void ItemFeedback::Throw(std::string_view text, Color c) {
    PlayerController* pc = PlayerController::Instance.get();
    PlayerActor* knight = pc ? pc->_playerActor.get() : nullptr;
    TextDooberManager* texts = TextDooberManager::Instance.get();
    if (knight && texts) texts->ThrowDoober(text, knight->transform().position(), c, RANDOM_FACTOR, STAY_TIME);
}

}  // namespace hk
