#pragma once
// Key codes: one numbering for keyboard keys, pointer buttons and controller buttons.
// The values are the classic SDL 1.2 key symbols, which stored key bindings use.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hk {

enum class KeyCode : int {
    None = 0,
    Backspace = 8, Tab = 9, Clear = 12, Return = 13, Pause = 19, Escape = 27, Space = 32,
    Exclaim = 33, DoubleQuote = 34, Hash = 35, Dollar = 36, Ampersand = 38, Quote = 39,
    LeftParen = 40, RightParen = 41, Asterisk = 42, Plus = 43, Comma = 44, Minus = 45, Period = 46, Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Colon = 58, Semicolon = 59, Less = 60, Equals = 61, Greater = 62, Question = 63, At = 64,
    LeftBracket = 91, Backslash = 92, RightBracket = 93, Caret = 94, Underscore = 95, BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266, KeypadDivide = 267, KeypadMultiply = 268, KeypadMinus = 269, KeypadPlus = 270,
    KeypadEnter = 271, KeypadEquals = 272,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    Insert = 277, Home = 278, End = 279, PageUp = 280, PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    Numlock = 300, CapsLock = 301, ScrollLock = 302,
    RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308,
    Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
    JoystickButton0 = 330, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
    JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
    JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
    JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
    // A controller's stick pushed past its dead zone and triggers pulled past half way, read
    // as buttons so that they can be bound like any other.
    JoystickStickLeft = 350, JoystickStickRight, JoystickStickUp, JoystickStickDown,
    JoystickLeftTrigger, JoystickRightTrigger,
};

/// One past the highest code; every code indexes an array of this size.
inline constexpr int kKeyCodeLimit = static_cast<int>(KeyCode::JoystickRightTrigger) + 1;

/// Every named code, in ascending order. None ("no key") is not in the list: it never goes down.
std::span<const KeyCode> AllKeyCodes();
/// "A", "Alpha0", "LeftArrow", "Mouse1", "JoystickButton0", "Escape", ...; "None" for None;
/// empty for unnamed codes.
std::string_view KeyCodeName(KeyCode code);
/// The code with exactly this name (case-sensitive), "None" included.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
/// A controller's button or one of its stick directions and triggers.
bool IsControllerCode(KeyCode code);

/// Modifier bits of a key press.
enum KeyModifier : uint8_t { kModifierShift = 1, kModifierControl = 2, kModifierAlt = 4 };

}  // namespace hk
