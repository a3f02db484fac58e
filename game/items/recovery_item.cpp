/*
 * Gives potions, hit points and magic points from one pick-up, then shows the amounts above zero
 * in a single coloured text. The controller takes the potions and the actor the rest; both are
 * checked first, so the item never gives only part of its contents.
 */
#include "game/items/recovery_item.h"

#include "game/items/item_feedback.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/data/type_registry.h"

#include <fmt/format.h>

namespace hk {

void RecoveryItem::RegisterType(TypeRegistry& r) {
    r.Component<RecoveryItem>("RecoveryItem")
        .Base<BaseCollectable>()
        .Field("_hpRecoveryAmount", &RecoveryItem::_hpRecoveryAmount).AtLeast(0).AtMost(ItemFeedback::MOST_AMOUNT)
        .Field("_mpRecoveryAmount", &RecoveryItem::_mpRecoveryAmount).AtLeast(0).AtMost(ItemFeedback::MOST_AMOUNT)
        .Field("_potionsCount", &RecoveryItem::_potionsCount).AtLeast(0).AtMost(ItemFeedback::MOST_AMOUNT);
}

std::string RecoveryItem::RecoveryText(int hp, float mp, int potions) {
    std::string text;
    if (hp > 0) text += fmt::format("<color=#00FF00>+{} HP</color>", hp);
    // A break depends on the text so far, not on what follows: 5 HP alone ends in two breaks, 2.5
    // MP alone in one, and potions alone have none.
    if (!text.empty()) text += '\n';
    // The shortest form that reads back the same: 2.5, 10.
    if (mp > 0) text += fmt::format("<color=#0000FF>+{} MP</color>", mp);
    if (!text.empty()) text += '\n';
    if (potions > 0) text += fmt::format("<color=#FFFFFF>+{} potions</color>", potions);
    return text;
}

void RecoveryItem::Activate() {
    PlayerController* pc = Controller();
    PlayerActor* knight = Player();
    if (!pc || !knight) return;
    pc->AddPotions(_potionsCount);
    knight->Heal(_hpRecoveryAmount);
    knight->AddMp(_mpRecoveryAmount);
    // The text quotes the item's own amounts, whatever Heal and AddMp make of them.
    ItemFeedback::Throw(RecoveryText(_hpRecoveryAmount, _mpRecoveryAmount, _potionsCount), Color::White());
}

}  // namespace hk
