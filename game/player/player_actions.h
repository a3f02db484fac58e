#pragma once
// The six actions a player binds, in the order every list of them follows (the controls page's
// rows, the prompts' placeholders, the input display, a saved run's keys): each one's name (the
// pause screen's Assign<name> and AssignPad<name>), the caption of its row, the settings keys of
// its keyboard key and of its controller button, their defaults, and the player controller's
// operations an on-screen button that is held for it calls.
//
// tools/levels/make_levels.py reads the rows of kPlayerActions for the level data's controls page
// and touch controls: keep each row on one line, as it stands.

#include "platform/input/key_code.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace hk {

enum class PlayerAction { MoveLeft, MoveRight, SwordLeft, SwordRight, Checkpoint, FullReset };

struct PlayerActionInfo {
    PlayerAction action;
    std::string_view name;
    std::string_view caption;
    std::string_view keySetting;  // the keyboard key's settings key
    std::string_view padSetting;  // the controller button's
    KeyCode defaultKey;
    KeyCode defaultButton;  // the classic joystick order: d-pad left 13, right 14; shoulders 4, 5; Y 3; Back 6
    std::string_view press;    // PlayerController operations; empty when no held button does it
    std::string_view release;
};

inline constexpr std::array<PlayerActionInfo, 6> kPlayerActions{{
    {PlayerAction::MoveLeft, "MoveLeft", "Walk left", "MoveLeft", "PadMoveLeft", KeyCode::A, KeyCode::JoystickButton13, "OnPressMoveLeft", "OnUpMoveLeft"},
    {PlayerAction::MoveRight, "MoveRight", "Walk right", "MoveRight", "PadMoveRight", KeyCode::D, KeyCode::JoystickButton14, "OnPressMoveRight", "OnUpMoveRight"},
    {PlayerAction::SwordLeft, "SwordLeft", "Sword left", "SwordLeft", "PadSwordLeft", KeyCode::LeftArrow, KeyCode::JoystickButton4, "OnPressMouseLeft", "OnUpMouseLeft"},
    {PlayerAction::SwordRight, "SwordRight", "Sword right", "SwordRight", "PadSwordRight", KeyCode::RightArrow, KeyCode::JoystickButton5, "OnPressMouseRight", "OnUpMouseRight"},
    {PlayerAction::Checkpoint, "Checkpoint", "Checkpoint", "Checkpoint", "PadCheckpoint", KeyCode::R, KeyCode::JoystickButton3, "", ""},
    {PlayerAction::FullReset, "FullReset", "Full reset", "FullReset", "PadFullReset", KeyCode::Alpha0, KeyCode::JoystickButton6, "", ""},
}};

constexpr const PlayerActionInfo& ActionInfo(PlayerAction action) {
    return kPlayerActions[static_cast<size_t>(action)];
}

static_assert([] {
    for (size_t i = 0; i < kPlayerActions.size(); ++i)
        if (static_cast<size_t>(kPlayerActions[i].action) != i) return false;
    return true;
}(), "the rows follow the actions' order");

}  // namespace hk
