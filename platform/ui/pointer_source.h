#pragma once
// Where the UI's pointers come from: the real input by default, scripted ones in tests
// and replays. Each frame the source lists every pointer it knows; a pointer that is
// missing or not pressed counts as released.

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace hk {

struct PointerSample {
    static constexpr int64_t kMouse = -1;  // the mouse's id; touches use their finger ids
    int64_t id = kMouse;
    Vec2 position{0, 0};  // window coordinates, origin top-left, y down
    bool pressed = false;
    bool touch = false;
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    /// Appends this frame's pointers to `out` (already cleared).
    virtual void Sample(std::vector<PointerSample>& out) = 0;
};

}  // namespace hk
