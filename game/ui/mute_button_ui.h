#pragma once
// The mute toggle: a pair of on-screen buttons (exactly one shown) over the audio manager's
// mute flag. It keeps no state of its own.
//
// Rules:
// - The click is asked for before the mute flips, so it sounds when muting and is refused
//   when unmuting.
// - Without an audio manager the sound reads as on and Toggle only refreshes the buttons.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class GameObject;
class TypeRegistry;

class MuteButtonUI : public Behaviour {
public:
    Ref<GameObject> _muteButton;    // shown while sound is on
    Ref<GameObject> _unmuteButton;  // shown while muted

    void Toggle();
    void UpdateButtons();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace hk
