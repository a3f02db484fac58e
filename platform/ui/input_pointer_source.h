#pragma once
// Pointers from the input service: the primary mouse button, or each touch on its own.
// A press and release inside one frame is reported pressed that frame and released the next,
// so quick taps still click.

#include "platform/ui/pointer_source.h"

#include <cstdint>
#include <vector>

namespace hk {

class InputPointerSource : public PointerSource {
public:
    /// While any finger is down the mouse is left out, since a touch also reads as the primary button.
    void Sample(std::vector<PointerSample>& out) override;

private:
    std::vector<int64_t> _held;     // pointers reported pressed last frame
    std::vector<int64_t> _heldNow;
    std::vector<PointerSample> _lateReleases;
};

}  // namespace hk
