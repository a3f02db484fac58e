#include "game/items/money_item.h"

#include "game/items/item_feedback.h"
#include "game/player/player_controller.h"
#include "platform/data/type_registry.h"

#include <string>

namespace hk {

void MoneyItem::RegisterType(TypeRegistry& r) {
    r.Component<MoneyItem>("MoneyItem")
        .Base<BaseCollectable>()
        .Field("_value", &MoneyItem::_value).AtLeast(0).AtMost(ItemFeedback::MOST_MONEY);
}

void MoneyItem::Activate() {
    PlayerController* pc = Controller();
    if (!pc) return;
    pc->AddMoney(_value);
    // Short enough to stay in the string's own room: a pick-up allocates nothing.
    std::string text = "+$";
    text += std::to_string(_value);
    ItemFeedback::Throw(text, TEXT_COLOR);
}

}  // namespace hk
