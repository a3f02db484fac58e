#pragma once
// The game controller's binding set, beside the keyboard's six keys: one button per action,
// stored under keys of its own, so rebinding one set never touches the other. Whatever the
// bindings, the left stick also walks and the triggers also turn the sword.

#include "game/player/player_actions.h"
#include "platform/input/key_code.h"

#include <string>

namespace hk {

class PadBindings {
public:
    // The six actions' settings keys and default buttons are kPlayerActions' (player_actions.h);
    // the pause button is the controller's own.
    static inline const std::string PAUSE_KEY = "PadPause";
    static constexpr KeyCode DEFAULT_PAUSE = KeyCode::JoystickButton7;  // Start

    // The fixed companions of the bound buttons.
    static constexpr KeyCode STICK_MOVE_LEFT = KeyCode::JoystickStickLeft;
    static constexpr KeyCode STICK_MOVE_RIGHT = KeyCode::JoystickStickRight;
    static constexpr KeyCode TRIGGER_SWORD_LEFT = KeyCode::JoystickLeftTrigger;
    static constexpr KeyCode TRIGGER_SWORD_RIGHT = KeyCode::JoystickRightTrigger;

    KeyCode _moveLeft = ActionInfo(PlayerAction::MoveLeft).defaultButton;
    KeyCode _moveRight = ActionInfo(PlayerAction::MoveRight).defaultButton;
    KeyCode _swordLeft = ActionInfo(PlayerAction::SwordLeft).defaultButton;
    KeyCode _swordRight = ActionInfo(PlayerAction::SwordRight).defaultButton;
    KeyCode _checkpoint = ActionInfo(PlayerAction::Checkpoint).defaultButton;
    KeyCode _fullReset = ActionInfo(PlayerAction::FullReset).defaultButton;
    KeyCode _pause = DEFAULT_PAUSE;

    /// Each binding from the settings store; a stored value that is not a controller code
    /// (a damaged or hand-edited file) falls back to its default.
    void Restore();
    /// Writes the seven bindings and flushes the settings store.
    void Save() const;
    void RestoreDefaults();
    /// The button bound to `action` (one of the six fields above; the pause button is apart).
    KeyCode& button(PlayerAction action);
    KeyCode button(PlayerAction action) const;

    /// Controller names as a player reads them: "A", "LB", "D-pad Left", "Left Stick Left", ...;
    /// other codes by their key name.
    static std::string ButtonName(KeyCode code);
};

}  // namespace hk
