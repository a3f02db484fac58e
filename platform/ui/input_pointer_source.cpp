/*
 * Gathers touches, or the mouse when there are none, as pointer samples, spreading a tap that fits
 * in one frame over two. The held ids and postponed releases carry over between calls, so Sample
 * must run once per frame.
 */
#include "platform/ui/input_pointer_source.h"

#include "platform/input/input.h"

#include <algorithm>

namespace hk {

void InputPointerSource::Sample(std::vector<PointerSample>& out) {
    out.insert(out.end(), _lateReleases.begin(), _lateReleases.end());
    _lateReleases.clear();
    _heldNow.clear();
    const auto report = [&](PointerSample s, bool endedThisFrame) {
        const bool wasHeld = std::find(_held.begin(), _held.end(), s.id) != _held.end();
        if (endedThisFrame && !wasHeld) {
            // Tapped within the frame: press now, release next frame.
            s.pressed = true;
            _lateReleases.push_back({s.id, s.position, false, s.touch});
        }
        // Taps are recorded as well, so a touch still listed as ended next frame is not taken for
        // a second tap.
        if (s.pressed) _heldNow.push_back(s.id);
        out.push_back(s);
    };
    const auto& touches = Input::Touches();
    for (const Touch& t : touches) {
        const bool ended = t.phase == TouchPhase::Ended;
        report({t.fingerId, t.position, !ended, true}, ended);
    }
    if (touches.empty()) {
        const bool tapped = Input::GetMouseButtonDown(0) && !Input::GetMouseButton(0);
        report({PointerSample::kMouse, Input::MousePosition(), Input::GetMouseButton(0), false}, tapped);
    }
    // The old list becomes the scratch buffer, which the next call clears.
    _held.swap(_heldNow);
}

}  // namespace hk
