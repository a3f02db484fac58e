/*
 * Translates SDL's key, mouse button and controller button codes into the program's own numbering.
 * The functions are lookups without state. Input that has no counterpart gives KeyCode::None, or
 * -1 for a pointer button, so a caller has to test for that before using the result as a code or
 * index.
 */
#include "platform/input/sdl_input_map.h"

#include <SDL2/SDL_mouse.h>

#include <array>
#include <utility>

namespace hk {

namespace {

// SDL2 numbers these keys by scancode with bit 30 set, far above the KeyCode range, so they need a
// table instead of a cast. A key missing here, such as Print Screen, comes out as None.
constexpr std::pair<SDL_Keycode, KeyCode> kSdlKeys[] = {
    {SDLK_CLEAR, KeyCode::Clear},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_KP_0, KeyCode::Keypad0}, {SDLK_KP_1, KeyCode::Keypad1}, {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3}, {SDLK_KP_4, KeyCode::Keypad4}, {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6}, {SDLK_KP_7, KeyCode::Keypad7}, {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod}, {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus}, {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_UP, KeyCode::UpArrow}, {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_RIGHT, KeyCode::RightArrow}, {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_INSERT, KeyCode::Insert}, {SDLK_HOME, KeyCode::Home}, {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp}, {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1}, {SDLK_F2, KeyCode::F2}, {SDLK_F3, KeyCode::F3}, {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5}, {SDLK_F6, KeyCode::F6}, {SDLK_F7, KeyCode::F7}, {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9}, {SDLK_F10, KeyCode::F10}, {SDLK_F11, KeyCode::F11}, {SDLK_F12, KeyCode::F12},
    {SDLK_F13, KeyCode::F13}, {SDLK_F14, KeyCode::F14}, {SDLK_F15, KeyCode::F15},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock}, {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_RSHIFT, KeyCode::RightShift}, {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RALT, KeyCode::RightAlt}, {SDLK_LALT, KeyCode::LeftAlt},
};

}  // namespace

KeyCode KeyCodeFromSdlKey(SDL_Keycode key) {
    // The lower bound keeps out SDLK_UNKNOWN, which is 0.
    if (key > 0 && key < 128) {
        // SDL2 took its printable and control keys from the same ASCII values.
        const auto code = static_cast<KeyCode>(key);
        // Only codes with a name pass: 97 becomes A, while 37, the percent sign, has no name and
        // gives None.
        return KeyCodeName(code).empty() ? KeyCode::None : code;
    }
    for (const auto& [sdl, code] : kSdlKeys)
        if (sdl == key) return code;
    return KeyCode::None;
}

// SDL counts the middle button as 2 and the right one as 3, whereas here right is 1 and middle is
// 2, so subtracting one would swap them.
int PointerButtonFromSdl(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        // SDL has no constants for buttons 6 and 7; they fill the last two pointer buttons, up to
        // Mouse6.
        case 6: return 5;
        case 7: return 6;
        default: return -1;
    }
}

KeyCode KeyCodeFromSdlControllerButton(SDL_GameControllerButton button) {
    // The position in this list fixes the code: A is JoystickButton0 and DPAD_UP, at index 11, is
    // JoystickButton11. Replay files store these names, so reordering would change what existing
    // recordings mean. The twenty entries use up JoystickButton0..19; one more would collide with
    // JoystickStickLeft at 350.
    constexpr std::array<SDL_GameControllerButton, 20> kOrder{
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_PADDLE1, SDL_CONTROLLER_BUTTON_PADDLE2,
        SDL_CONTROLLER_BUTTON_PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE4,
    };
    for (size_t i = 0; i < kOrder.size(); ++i)
        if (kOrder[i] == button) return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + static_cast<int>(i));
    // Reached by buttons outside the list, such as the touchpad click.
    return KeyCode::None;
}

}  // namespace hk
