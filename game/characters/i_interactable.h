#pragma once
// Something the player can talk to or use while standing in its range.

namespace hk {

class IInteractable {
public:
    virtual ~IInteractable() = default;

    virtual bool CanInteract() = 0;
    virtual void Interact() = 0;
    /// The player came into range and this became the controller's target.
    virtual void OnInteractionRangeEntered() = 0;
    /// The player left the range (or another target took over).
    virtual void OnInteractionRangeExited() = 0;
};

}  // namespace hk
