#pragma once
// The in-game heads-up display: the run timer, refreshed every frame of play, and the five
// vitals labels (hit points, magic, potions, attack, money), refreshed when their game event
// arrives. Each label's look is its authored template; the HUD supplies the values only.

#include "game/ui/base_screen_ui.h"
#include "platform/core/ref.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hk {

class TextUI;
class TypeRegistry;

class GameHUD : public BaseScreenUI {
public:
    Ref<TextUI> _playtimeText;
    Ref<TextUI> _hpText;
    Ref<TextUI> _mpText;
    Ref<TextUI> _potionsText;
    Ref<TextUI> _baseAtkText;
    Ref<TextUI> _moneyText;

    /// Each reads the current values; the event's own argument is ignored.
    void OnHpChanged(int);
    void OnMpChanged(float);
    void OnPotionCountChanged(int);
    void OnBaseAtkChanged(int);
    void OnMoneyChanged(int);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // What the run timer's text shows; the text is made again only when this changes, so a
    // frame of play formats (and allocates) nothing most of the time.
    struct ClockShown {
        int64_t playtime, totalLapTime;
        int lap, stage;
        bool milliseconds, laps;
        bool operator==(const ClockShown&) const = default;
    };
    std::optional<ClockShown> _clockShown;
    std::string _playtimeBuffer;  // reused, so a new text allocates nothing
};

}  // namespace hk
