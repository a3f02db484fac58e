/*
 * Loads, saves and names the controller buttons bound to the player's actions. A table of member
 * pointers indexed by PlayerAction lets Restore and Save walk kPlayerActions, while the pause
 * button, which is not one of those actions, is handled beside the loop. Bindings are stored as
 * integers, and changes made through button() reach the store only with Save.
 */
#include "game/player/pad_bindings.h"

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

#include <array>

namespace hk {

namespace {

KeyCode Read(const std::string& key, KeyCode def) {
    // A missing key also ends at the default, through GetInt's fallback.
    const auto code = static_cast<KeyCode>(Settings().GetInt(key, static_cast<int>(def)));
    return IsControllerCode(code) ? code : def;
}

void Write(const std::string& key, KeyCode code) { Settings().SetInt(key, static_cast<int>(code)); }

// The six actions' fields, in kPlayerActions' order.
constexpr KeyCode PadBindings::* kButtonFields[] = {&PadBindings::_moveLeft,   &PadBindings::_moveRight,
                                                    &PadBindings::_swordLeft,  &PadBindings::_swordRight,
                                                    &PadBindings::_checkpoint, &PadBindings::_fullReset};
// Catches a missing field, not a wrong order: two swapped entries would still compile and bind
// each other's buttons.
static_assert(std::size(kButtonFields) == kPlayerActions.size());

// Indexed by distance from JoystickButton0, so the order is part of the meaning: JoystickButton4
// gives 4, "LB", and JoystickButton13 gives 13, "D-pad Left".
constexpr std::array<const char*, 20> kButtonNames{
    "A", "B", "X", "Y", "LB", "RB", "Back", "Start", "Left Stick", "Right Stick", "Guide",
    "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right", "Misc", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4"};
constexpr std::array<const char*, 6> kAxisNames{"Stick Left", "Stick Right", "Stick Up", "Stick Down", "LT", "RT"};

}  // namespace

KeyCode& PadBindings::button(PlayerAction action) { return this->*kButtonFields[static_cast<size_t>(action)]; }

KeyCode PadBindings::button(PlayerAction action) const { return this->*kButtonFields[static_cast<size_t>(action)]; }

void PadBindings::Restore() {
    for (const PlayerActionInfo& a : kPlayerActions) button(a.action) = Read(std::string(a.padSetting), a.defaultButton);
    _pause = Read(PAUSE_KEY, DEFAULT_PAUSE);
}

void PadBindings::Save() const {
    for (const PlayerActionInfo& a : kPlayerActions) Write(std::string(a.padSetting), button(a.action));
    Write(PAUSE_KEY, _pause);
    Settings().Flush();
}

void PadBindings::RestoreDefaults() {
    *this = PadBindings{};
    // The defaults overwrite the stored bindings at once; no separate Save is needed.
    Save();
}

std::string PadBindings::ButtonName(KeyCode code) {
    // A code below JoystickButton0 gives a negative index, so both ends of the range are checked.
    const int button = static_cast<int>(code) - static_cast<int>(KeyCode::JoystickButton0);
    if (button >= 0 && button < static_cast<int>(kButtonNames.size())) return kButtonNames[static_cast<size_t>(button)];
    const int axis = static_cast<int>(code) - static_cast<int>(KeyCode::JoystickStickLeft);
    if (axis >= 0 && axis < static_cast<int>(kAxisNames.size())) return kAxisNames[static_cast<size_t>(axis)];
    return std::string(KeyCodeName(code));
}

}  // namespace hk
