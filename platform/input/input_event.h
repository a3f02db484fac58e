#pragma once
// One raw input happening: what SDL reports, what tests inject and what a replay file holds.

#include "platform/core/math.h"
#include "platform/input/key_code.h"

#include <cstdint>

namespace hk {

enum class InputEventType : uint8_t {
    KeyDown,      // key: a keyboard key, pointer button or controller button
    KeyUp,
    PointerMove,  // position
    PointerDown,  // button: 0 primary, 1 secondary, 2 middle, 3..6 extra (Mouse0..Mouse6)
    PointerUp,
    TouchBegin,   // finger, position
    TouchMove,
    TouchEnd,
    Quit,         // the window was closed
    ControllerAxis,  // button: the ControllerAxis; position.x: its value, -1..1 (triggers 0..1)
    KeyHeld,      // key: down since before this frame (held across a restart): held, but no press
};

/// A controller's axes in SDL's order. Stick y grows downwards.
enum class ControllerAxis : uint8_t { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kControllerAxisCount = 6;

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;
    int64_t finger = 0;
    Vec2 position{0, 0};  // window pixels, origin top-left, y down
    /// KeyDown only: KeyModifier bits the system reported held at the press (not kept in replays;
    /// the modifier keys' own events carry the same thing there).
    uint8_t modifiers = 0;

    static InputEvent KeyDown(KeyCode code) { return {InputEventType::KeyDown, code, 0, 0, {}}; }
    static InputEvent KeyUp(KeyCode code) { return {InputEventType::KeyUp, code, 0, 0, {}}; }
    static InputEvent KeyHeld(KeyCode code) { return {InputEventType::KeyHeld, code, 0, 0, {}}; }
    static InputEvent PointerMove(Vec2 at) { return {InputEventType::PointerMove, KeyCode::None, 0, 0, at}; }
    static InputEvent PointerDown(int button) { return {InputEventType::PointerDown, KeyCode::None, button, 0, {}}; }
    static InputEvent PointerUp(int button) { return {InputEventType::PointerUp, KeyCode::None, button, 0, {}}; }
    static InputEvent TouchBegin(int64_t finger, Vec2 at) { return {InputEventType::TouchBegin, KeyCode::None, 0, finger, at}; }
    static InputEvent TouchMove(int64_t finger, Vec2 at) { return {InputEventType::TouchMove, KeyCode::None, 0, finger, at}; }
    static InputEvent TouchEnd(int64_t finger, Vec2 at) { return {InputEventType::TouchEnd, KeyCode::None, 0, finger, at}; }
    static InputEvent Quit() { return {InputEventType::Quit, KeyCode::None, 0, 0, {}}; }
    static InputEvent Axis(ControllerAxis axis, float value) {
        return {InputEventType::ControllerAxis, KeyCode::None, static_cast<int>(axis), 0, {value, 0}};
    }

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// Pointer buttons 0..6 are the codes Mouse0..Mouse6.
inline constexpr int kPointerButtonCount = 7;

}  // namespace hk
