#pragma once
// Translation of SDL2's key, mouse-button and controller-button numbers into KeyCode.

#include "platform/input/key_code.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include <cstdint>

namespace hk {

/// SDL2 key symbol to KeyCode; None for keys the numbering has no code for.
/// ASCII keys keep their value; arrows, keypad, F-keys and modifiers go through a table.
KeyCode KeyCodeFromSdlKey(SDL_Keycode key);

/// SDL mouse button (SDL_BUTTON_LEFT..) to pointer button: left 0, right 1, middle 2, then
/// X1, X2 and two more as 3..6; -1 for others.
int PointerButtonFromSdl(uint8_t button);

/// Controller buttons in the classic joystick-button order: A 0, B 1, X 2, Y 3, left shoulder 4,
/// right shoulder 5, back 6, start 7, left stick 8, right stick 9, guide 10, d-pad up, down,
/// left, right 11..14, misc 15, paddles 16..19. None for the touchpad and anything newer.
KeyCode KeyCodeFromSdlControllerButton(SDL_GameControllerButton button);

}  // namespace hk
