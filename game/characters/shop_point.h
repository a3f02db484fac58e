#pragma once
// A character that sells one item: a preview of it, its name and price in the speech label
// while the knight is in range, and on a purchase the price taken, "-$N" thrown in red, a fresh
// item thrown out of the preview for the knight to collect, and the stock counted down; the
// last sale swaps the preview for the sold-out sign. A negative stock never runs out; a stock
// of 0 from the start sells nothing and still shows its preview.
//
// Rules chosen here:
// - The purchase is made with the "Buy" button of `_buyPanel` (level data binds its click to
//   TryToPurchase): the panel shows while the knight is in range and something is left to sell,
//   and its button takes presses only while the knight can pay. Without a panel only a direct
//   call buys.
// - A sale plays `_purchaseSfx`; the merchant speaks (`_voiceSfx`) as the name and price show.
// - A sale hides the bubble, where the floating price would rise through it; while stock is
//   left and the knight stays, the bubble comes back after BUBBLE_BACK_DELAY.

#include "game/audio/audio_manager.h"
#include "game/characters/base_npc_actor.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/data/template_ref.h"

#include <string>
#include <vector>

namespace hk {

class BaseUI;
class Button;
class SpriteRenderer;
struct Sprite;
class TypeRegistry;

class ShopPoint : public BaseNpcActor {
public:
    static inline const std::string SOLD_OUT = "SOLD OUT";
    /// The floating price's colour, random factor and stay time.
    static constexpr float PRICE_RANDOM_FACTOR = 0.5f;
    static constexpr float PRICE_STAY_TIME = 0.5f;
    /// After the preview has gone, the sold-out sign follows this much later.
    static constexpr float SOLD_OUT_DELAY = 0.25f;
    /// After a sale that leaves stock, the bubble shows the name and price again this much later
    /// (the floating price has faded by then).
    static constexpr float BUBBLE_BACK_DELAY = 1.5f;

    std::string _itemName;
    AssetRef<Sprite> _itemSprite;
    int _cost = 0;
    TemplateRef _itemPrefab;
    Vec3 _itemSpawnOffset{0, 0.5f, 0};
    Vec3 _itemSpawnForce{0, 10, 0};
    Ref<BaseUI> _itemPreviewGroup;
    Ref<SpriteRenderer> _itemPreviewRenderer;
    Ref<BaseUI> _soldOutIndicator;
    /// Items left; any negative value means unlimited.
    int _stock = -1;

    Ref<BaseUI> _buyPanel;
    Ref<Button> _buyButton;
    std::vector<SoundClip> _purchaseSfx;
    float _purchaseVolume = 0.5f;
    std::vector<SoundClip> _voiceSfx;
    float _voiceVolume = 0.35f;

    void Init() override;
    bool CanInteract() override;
    void Interact() override;
    /// The name and price, "{0}\n${1}", in the speech label.
    void ShowDialog() override;
    void OnInteractionRangeEntered() override;
    void OnInteractionRangeExited() override;
    void ControlledUpdate() override;

    /// The player has the money for `_cost` and the stock is not 0.
    bool CanPurchase();
    /// Buys one item; false (and nothing changes) when CanPurchase is false.
    bool TryToPurchase();
    /// The preview goes (animated), then the sold-out sign shows.
    void ShowSoldOut();

    static void RegisterType(TypeRegistry& r);

private:
    bool _inRange = false;
};

}  // namespace hk
