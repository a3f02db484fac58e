#pragma once
// The game controller's binding set, beside the keyboard's six keys: one button per action,
// stored under keys of its own, so rebinding one set never touches the other. Whatever the
// bindings, the left stick also walks and the triggers also turn the sword.

#include "platform/input/key_code.h"

#include <string>

namespace hk {

class PadBindings {
public:
    static inline const std::string MOVE_LEFT_KEY = "PadMoveLeft";
    static inline const std::string MOVE_RIGHT_KEY = "PadMoveRight";
    static inline const std::string SWORD_LEFT_KEY = "PadSwordLeft";
    static inline const std::string SWORD_RIGHT_KEY = "PadSwordRight";
    static inline const std::string CHECKPOINT_KEY = "PadCheckpoint";
    static inline const std::string FULL_RESET_KEY = "PadFullReset";
    static inline const std::string PAUSE_KEY = "PadPause";

    // The classic joystick order: d-pad left 13, right 14; shoulders 4 and 5; Y 3; Back 6; Start 7.
    static constexpr KeyCode DEFAULT_MOVE_LEFT = KeyCode::JoystickButton13;
    static constexpr KeyCode DEFAULT_MOVE_RIGHT = KeyCode::JoystickButton14;
    static constexpr KeyCode DEFAULT_SWORD_LEFT = KeyCode::JoystickButton4;
    static constexpr KeyCode DEFAULT_SWORD_RIGHT = KeyCode::JoystickButton5;
    static constexpr KeyCode DEFAULT_CHECKPOINT = KeyCode::JoystickButton3;
    static constexpr KeyCode DEFAULT_FULL_RESET = KeyCode::JoystickButton6;
    static constexpr KeyCode DEFAULT_PAUSE = KeyCode::JoystickButton7;

    // The fixed companions of the bound buttons.
    static constexpr KeyCode STICK_MOVE_LEFT = KeyCode::JoystickStickLeft;
    static constexpr KeyCode STICK_MOVE_RIGHT = KeyCode::JoystickStickRight;
    static constexpr KeyCode TRIGGER_SWORD_LEFT = KeyCode::JoystickLeftTrigger;
    static constexpr KeyCode TRIGGER_SWORD_RIGHT = KeyCode::JoystickRightTrigger;

    KeyCode _moveLeft = DEFAULT_MOVE_LEFT;
    KeyCode _moveRight = DEFAULT_MOVE_RIGHT;
    KeyCode _swordLeft = DEFAULT_SWORD_LEFT;
    KeyCode _swordRight = DEFAULT_SWORD_RIGHT;
    KeyCode _checkpoint = DEFAULT_CHECKPOINT;
    KeyCode _fullReset = DEFAULT_FULL_RESET;
    KeyCode _pause = DEFAULT_PAUSE;

    /// Each binding from the settings store; a stored value that is not a controller code
    /// (a damaged or hand-edited file) falls back to its default.
    void Restore();
    /// Writes the seven bindings and flushes the settings store.
    void Save() const;
    void RestoreDefaults();

    /// Controller names as a player reads them: "A", "LB", "D-pad Left", "Left Stick Left", ...;
    /// other codes by their key name.
    static std::string ButtonName(KeyCode code);
};

}  // namespace hk
