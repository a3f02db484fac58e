/*
 * Sells an item to the player and keeps the shop's panel, button, bubble and signs in step with
 * the sale. Entering and leaving the range set _inRange, which ControlledUpdate reads to refresh
 * the buy button and the delayed bubble reads before it returns. Interact and the button's
 * operation both end in TryToPurchase, which asks CanPurchase first, then takes the money, spawns
 * the item and counts the stock down. When the stock reaches 0, ShowSoldOut swaps the preview for
 * the sign.
 */
#include "game/characters/shop_point.h"

#include "game/characters/dialog_ui.h"
#include "game/characters/text_doober_manager.h"
#include "game/entities/entity_pool.h"
#include "game/flow/scene_helper.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/base_ui.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"

#include <fmt/format.h>

namespace hk {

namespace {
// Prices and stocks beyond these are typing slips in the level data.
constexpr float kMostCost = 1000000;
constexpr float kMostStock = 10000;
constexpr float kMostForce = 1000;
}  // namespace

void ShopPoint::RegisterType(TypeRegistry& r) {
    r.Component<ShopPoint>("ShopPoint")
        .Base<BaseNpcActor>()
        .Field("_itemName", &ShopPoint::_itemName)
        .Field("_itemSprite", &ShopPoint::_itemSprite)
        .Field("_cost", &ShopPoint::_cost).AtLeast(0).AtMost(kMostCost)
        .Field("_itemPrefab", &ShopPoint::_itemPrefab).TemplateOf<BaseEntity>()
        .Field("_itemSpawnOffset", &ShopPoint::_itemSpawnOffset).Within(kMostForce)
        .Field("_itemSpawnForce", &ShopPoint::_itemSpawnForce).Within(kMostForce)
        .Field("_itemPreviewGroup", &ShopPoint::_itemPreviewGroup)
        .Field("_itemPreviewRenderer", &ShopPoint::_itemPreviewRenderer)
        .Field("_soldOutIndicator", &ShopPoint::_soldOutIndicator)
        .Field("_stock", &ShopPoint::_stock).AtLeast(-kMostStock).AtMost(kMostStock)
        .Field("_buyPanel", &ShopPoint::_buyPanel)
        .Field("_buyButton", &ShopPoint::_buyButton)
        .Field("_purchaseSfx", &ShopPoint::_purchaseSfx)
        .Field("_purchaseVolume", &ShopPoint::_purchaseVolume).AtLeast(0).AtMost(1)
        .Field("_voiceSfx", &ShopPoint::_voiceSfx)
        .Field("_voiceVolume", &ShopPoint::_voiceVolume).AtLeast(0).AtMost(1)
        .Operation("TryToPurchase", &ShopPoint::TryToPurchase)
        .Operation("ShowSoldOut", &ShopPoint::ShowSoldOut);
}

void ShopPoint::Init() {
    BaseNpcActor::Init();
    if (SpriteRenderer* preview = _itemPreviewRenderer.get()) preview->SetSprite(_itemSprite);
}

bool ShopPoint::CanPurchase() {
    // Having exactly the price is enough. Only a stock of 0 blocks the sale, so negative,
    // unlimited stock passes; without a player controller nothing can be bought.
    const PlayerController* pc = PlayerController::Instance.get();
    return pc && pc->_money >= _cost && _stock != 0;
}

// A knight who is short of money, or an empty stock, therefore makes the whole character refuse
// interaction, not just the sale.
bool ShopPoint::CanInteract() { return BaseNpcActor::CanInteract() && CanPurchase(); }

void ShopPoint::Interact() {
    BaseNpcActor::Interact();
    TryToPurchase();
}

void ShopPoint::ShowDialog() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_voiceSfx, _voiceVolume);
    BaseActor::ShowDialog(fmt::format("{0}\n${1}", _itemName, _cost));
}

void ShopPoint::OnInteractionRangeEntered() {
    BaseNpcActor::OnInteractionRangeEntered();
    _inRange = true;
    if (BaseUI* panel = _buyPanel.get(); panel && _stock != 0) panel->Show(false);
}

void ShopPoint::OnInteractionRangeExited() {
    BaseNpcActor::OnInteractionRangeExited();
    _inRange = false;
    if (BaseUI* panel = _buyPanel.get()) panel->Hide(false);
}

void ShopPoint::ControlledUpdate() {
    BaseNpcActor::ControlledUpdate();
    // The knight's money can change while the panel is open, so the button is checked on each
    // update in range, and written only when the answer differs.
    if (Button* buy = _buyButton.get(); buy && _inRange) {
        const bool can = CanPurchase();
        if (buy->interactable() != can) buy->SetInteractable(can);
    }
}

bool ShopPoint::TryToPurchase() {
    if (!CanPurchase()) return false;
    // CanPurchase has just shown that Instance is set, so it can be dereferenced here.
    PlayerController& pc = *PlayerController::Instance;
    pc.AddMoney(-_cost);
    if (TextDooberManager* texts = TextDooberManager::Instance.get(); texts && pc._playerActor)
        texts->ThrowDoober(fmt::format("-${0}", _cost), pc._playerActor->transform().position(), Color{1, 0, 0, 1},
                           PRICE_RANDOM_FACTOR, PRICE_STAY_TIME);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_purchaseSfx, _purchaseVolume);
    // The item leaves from the preview, or from the shop's own place when there is no preview
    // group. Its parent is the active scene helper, not the shop.
    const Transform& group = _itemPreviewGroup ? _itemPreviewGroup->transform() : transform();
    SceneHelper* scene = SceneHelper::_activeSceneHelper.get();
    if (BaseEntity* item = EntityPool::Spawn(_itemPrefab, group.position() + _itemSpawnOffset, group.rotation(),
                                             scene ? &scene->transform() : nullptr))
        if (RigidBody* body = item->_rigidBody.get()) body->AddImpulse({_itemSpawnForce.x, _itemSpawnForce.y});
    // Unlimited stock is counted down as well: -1 becomes -2 and moves away from 0, so the
    // sold-out branch is not reached. A stock of 1 becomes 0 and takes it.
    _stock -= 1;
    // The floating price rises where the bubble stands: the bubble steps aside meanwhile, and
    // comes back for the next sale while the knight stays.
    if (DialogUI* bubble = _dialogUI.get()) bubble->Hide();
    if (_stock == 0) {
        ShowSoldOut();
        if (BaseUI* panel = _buyPanel.get()) panel->Hide(false);
    } else {
        DelayCall(
            [this] {
                // Checked when the delay ends, not when the sale is made: by then the knight may
                // have left or bought the last item.
                if (_inRange && _stock != 0) ShowDialog();
            },
            BUBBLE_BACK_DELAY);
    }
    return true;
}

void ShopPoint::ShowSoldOut() {
    BaseUI* group = _itemPreviewGroup.get();
    if (group) group->Hide(false);
    // The sign waits for the preview's way out: with a _transitionOutTime of 0.5 it shows after
    // 0.75 seconds. Without a preview group only SOLD_OUT_DELAY remains.
    const float delay = (group ? group->_transitionOutTime : 0) + SOLD_OUT_DELAY;
    // The call holds its own Ref to the sign, which may be destroyed before the delay ends.
    Ref<BaseUI> sign = _soldOutIndicator;
    DelayCall(
        [sign] {
            if (BaseUI* s = sign.get()) s->Show(false);
        },
        delay);
}

}  // namespace hk
