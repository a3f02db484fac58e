#pragma once
// Per-frame input state. Sampled once at the start of each frame by the input service;
// every reader in that frame sees the same state. "Down" and "up" last exactly that frame
// and are never buffered.

#include "platform/core/math.h"
#include "platform/input/key_code.h"

#include <cstdint>
#include <vector>

namespace hk {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int64_t fingerId = 0;
    Vec2 position{0, 0};  // window pixels, origin top-left, y down
    TouchPhase phase = TouchPhase::Began;
};

/// Static access to the current frame's input (through the current engine's input service).
/// Without an input service every query reads as nothing pressed.
struct Input {
    static bool GetKeyDown(KeyCode code);  // went down this frame
    static bool GetKey(KeyCode code);      // held
    static bool GetKeyUp(KeyCode code);    // went up this frame
    /// KeyModifier bits held when `code` went down this frame (0 if it did not). A press and
    /// release of Alt+Enter within one frame still reads as Enter down with Alt.
    static uint8_t GetKeyDownModifiers(KeyCode code);
    /// Any keyboard key, pointer button or controller button went down this frame.
    static bool AnyKeyDown();
    /// The lowest code that went down this frame, or None.
    static KeyCode FirstKeyDown();
    /// Pointer buttons: 0 primary, 1 secondary, 2 middle. A touch beginning counts as primary.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    /// Window pixels, origin top-left.
    static Vec2 MousePosition();
    /// Current touches; mouse input is never mixed in.
    static const std::vector<Touch>& Touches();
};

}  // namespace hk
