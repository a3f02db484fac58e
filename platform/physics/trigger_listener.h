#pragma once
// Implemented by behaviours that want to hear of trigger overlaps.

namespace hk {

class Collider;

/// Called after the physics step on behaviours of both colliders' objects (the trigger's and
/// the other's), once per pair of colliders; two colliders of one body make two pairs.
class ITriggerListener {
public:
    virtual ~ITriggerListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    /// Every later physics step while overlapping.
    virtual void OnTriggerStay(Collider& /*other*/) {}
    /// Overlap ended, or one of the two was switched off or destroyed (reported at once then).
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace hk
