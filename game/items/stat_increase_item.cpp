/*
 * Passes four increases from level data to the player: three go to the actor, the potion limit to
 * the controller. Both are checked before the first call, so the increases are not applied in
 * part.
 */
#include "game/items/stat_increase_item.h"

#include "game/items/item_feedback.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "platform/data/type_registry.h"

namespace hk {

void StatIncreaseItem::RegisterType(TypeRegistry& r) {
    constexpr auto most = static_cast<float>(ItemFeedback::MOST_AMOUNT);
    r.Component<StatIncreaseItem>("StatIncreaseItem")
        .Base<BaseCollectable>()
        .Field("_maxHp", &StatIncreaseItem::_maxHp).AtLeast(0).AtMost(most)
        .Field("_maxMp", &StatIncreaseItem::_maxMp).AtLeast(0).AtMost(most)
        .Field("_baseAtk", &StatIncreaseItem::_baseAtk).AtLeast(0).AtMost(most)
        .Field("_maxPotions", &StatIncreaseItem::_maxPotions).AtLeast(0).AtMost(most);
}

void StatIncreaseItem::Activate() {
    PlayerController* pc = Controller();
    PlayerActor* knight = Player();
    if (!pc || !knight) return;
    knight->AddMaxHp(_maxHp);
    // The field is a whole number but AddMaxMp takes a float; amounts up to the registered limit
    // of 10000 convert exactly.
    knight->AddMaxMp(static_cast<float>(_maxMp));
    knight->AddBaseAtk(_baseAtk);
    pc->AddMaxPotions(_maxPotions);
}

}  // namespace hk
