/*
 * Decides on every update whether the touch controls are visible and tints their buttons. OnUpdate
 * notes the first touch, then Refresh brings the panel in line with Wanted, then ShowHeld colours
 * each button that is set. The touch flag is static, so it outlives any one instance, while
 * Instance keeps a single object in charge.
 */
#include "game/player/mobile_controls_ui.h"

#include "game/player/player_controller.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/image.h"

namespace hk {

void MobileControlsUI::RegisterType(TypeRegistry& r) {
    r.Component<MobileControlsUI>("MobileControlsUI")
        .Field("_moveLeft", &MobileControlsUI::_moveLeft)
        .Field("_moveRight", &MobileControlsUI::_moveRight)
        .Field("_swordLeft", &MobileControlsUI::_swordLeft)
        .Field("_swordRight", &MobileControlsUI::_swordRight)
        .Field("_panel", &MobileControlsUI::_panel)
        .Field("_idleColor", &MobileControlsUI::_idleColor)
        .Field("_heldColor", &MobileControlsUI::_heldColor)
        .Operation("Checkpoint", &MobileControlsUI::Checkpoint);
}

bool MobileControlsUI::IsMobile() { return Application::IsMobile(); }

// A forced mode decides first, so Off hides the controls even on a phone. Only Auto looks at the
// device and the touch flag.
bool MobileControlsUI::Wanted() {
    switch (Application::TouchControlsMode()) {
        case Application::TouchControls::On: return true;
        case Application::TouchControls::Off: return false;
        case Application::TouchControls::Auto: break;
    }
    return IsMobile() || s_touchSeen;
}

GameObject& MobileControlsUI::panel() { return _panel ? *_panel : gameObject(); }

void MobileControlsUI::Refresh() {
    GameObject& p = panel();
    if (p.activeSelf() != Wanted()) p.SetActive(Wanted());
}

void MobileControlsUI::OnCreate() {
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    Refresh();
}

void MobileControlsUI::OnUpdate() {
    // Set before Refresh, so in Auto mode the panel appears in the same frame as the first touch.
    if (!s_touchSeen && !Input::Touches().empty()) s_touchSeen = true;
    Refresh();
    for (HoldableButton* b : {_moveLeft.get(), _moveRight.get(), _swordLeft.get(), _swordRight.get()}) ShowHeld(b);
}

void MobileControlsUI::ShowHeld(HoldableButton* button) const {
    if (!button) return;
    if (Image* image = button->gameObject().GetComponent<Image>()) image->SetColor(button->held() ? _heldColor : _idleColor);
}

void MobileControlsUI::OnDestroy() {
    // A duplicate turned away in OnCreate is destroyed too; without this test it would clear the
    // Instance of the live one.
    if (Instance.get() == this) Instance.reset();
}

void MobileControlsUI::Checkpoint() {
    if (PlayerController* pc = PlayerController::Instance.get()) pc->ReturnToCheckPoint();
}

}  // namespace hk
