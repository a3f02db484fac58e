/*
 * Loads, saves and names the controller bindings. Restore and Save go through the same seven keys,
 * so a new binding needs a line in both. ButtonName finds a label by the code's offset in one of
 * two name tables.
 */
#include "game/player/pad_bindings.h"

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

#include <array>

namespace hk {

namespace {

KeyCode Read(const std::string& key, KeyCode def) {
    const auto code = static_cast<KeyCode>(Settings().GetInt(key, static_cast<int>(def)));
    return IsControllerCode(code) ? code : def;
}

void Write(const std::string& key, KeyCode code) { Settings().SetInt(key, static_cast<int>(code)); }

// Indexed by the offset from JoystickButton0, so the order must follow the key codes: offset 4
// gives "LB", offset 13 "D-pad Left".
constexpr std::array<const char*, 20> kButtonNames{
    "A", "B", "X", "Y", "LB", "RB", "Back", "Start", "Left Stick", "Right Stick", "Guide",
    "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right", "Misc", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4"};
// The same scheme counted from JoystickStickLeft: offset 4 gives "LT".
constexpr std::array<const char*, 6> kAxisNames{"Stick Left", "Stick Right", "Stick Up", "Stick Down", "LT", "RT"};

}  // namespace

void PadBindings::Restore() {
    _moveLeft = Read(MOVE_LEFT_KEY, DEFAULT_MOVE_LEFT);
    _moveRight = Read(MOVE_RIGHT_KEY, DEFAULT_MOVE_RIGHT);
    _swordLeft = Read(SWORD_LEFT_KEY, DEFAULT_SWORD_LEFT);
    _swordRight = Read(SWORD_RIGHT_KEY, DEFAULT_SWORD_RIGHT);
    _checkpoint = Read(CHECKPOINT_KEY, DEFAULT_CHECKPOINT);
    _fullReset = Read(FULL_RESET_KEY, DEFAULT_FULL_RESET);
    _pause = Read(PAUSE_KEY, DEFAULT_PAUSE);
}

void PadBindings::Save() const {
    Write(MOVE_LEFT_KEY, _moveLeft);
    Write(MOVE_RIGHT_KEY, _moveRight);
    Write(SWORD_LEFT_KEY, _swordLeft);
    Write(SWORD_RIGHT_KEY, _swordRight);
    Write(CHECKPOINT_KEY, _checkpoint);
    Write(FULL_RESET_KEY, _fullReset);
    Write(PAUSE_KEY, _pause);
    Settings().Flush();
}

void PadBindings::RestoreDefaults() {
    *this = PadBindings{};
    // Saved at once, or the next Restore would bring the old bindings back.
    Save();
}

std::string PadBindings::ButtonName(KeyCode code) {
    const int button = static_cast<int>(code) - static_cast<int>(KeyCode::JoystickButton0);
    // The offset is negative for codes below the first button, so the sign is tested before the
    // cast to size_t.
    if (button >= 0 && button < static_cast<int>(kButtonNames.size())) return kButtonNames[static_cast<size_t>(button)];
    const int axis = static_cast<int>(code) - static_cast<int>(KeyCode::JoystickStickLeft);
    if (axis >= 0 && axis < static_cast<int>(kAxisNames.size())) return kAxisNames[static_cast<size_t>(axis)];
    return std::string(KeyCodeName(code));
}

}  // namespace hk
