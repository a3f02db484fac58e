#pragma once
// The on-screen controls: four held buttons for walking and the sword, and a checkpoint
// button. One per game (Instance). The level data binds the buttons' pointer-down and
// pointer-up to the player controller's press and release operations.
//
// Rules:
// - Shown on phones and, on other machines, from the first touch the program receives (a
//   touch screen, a handheld), remembered across restarts; the command line can force them
//   on or off. A player on a keyboard never sees them otherwise.
// - The panel shown and hidden is `_panel`, a child holding the buttons, so this behaviour
//   keeps running to notice the first touch; unset, it is this object itself (then a hidden
//   panel cannot notice touches, and shows only when forced or on a phone).
// - A later one destroys its own object at creation; one whose destruction is pending does
//   not count, so the panel of a freshly loaded scene 0 takes over.

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"

namespace hk {

class HoldableButton;
class TypeRegistry;

class MobileControlsUI : public Behaviour {
public:
    static inline Ref<MobileControlsUI> Instance;
    /// A touch has arrived since the program started.
    static inline bool s_touchSeen = false;

    Ref<HoldableButton> _moveLeft;
    Ref<HoldableButton> _moveRight;
    Ref<HoldableButton> _swordLeft;
    Ref<HoldableButton> _swordRight;
    Ref<GameObject> _panel;
    /// The four buttons' images: see-through at rest, solid and a shade darker while held.
    Color _idleColor{1, 1, 1, 0.7f};
    Color _heldColor{0.82f, 0.82f, 0.82f, 1};

    /// True on phones only.
    static bool IsMobile();
    /// Whether the controls are to be shown now.
    static bool Wanted();
    /// Returns the player to the last checkpoint; the checkpoint button's action.
    void Checkpoint();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    GameObject& panel();
    void Refresh();
    void ShowHeld(HoldableButton* button) const;
};

}  // namespace hk
