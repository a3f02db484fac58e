#pragma once
// Turns input into the player's actions and keeps the run-wide player state: the six key
// bindings, the walk and sword commands, checkpoint return and respawn, abilities, potions
// and money. One per game (Instance); it runs on the engine's per-frame call.
//
// Rules chosen here:
// - Holding the move-left, move-right, sword-left and sword-right keys drives the same press
//   flags as the on-screen buttons: a bound key going down acts as that button's press, going
//   up as its release. Keys are read before the controls, so a keyboard plays by the same rules,
//   with one more: releasing a key while the opposite one is still held leaves that one in force.
// - Those keys are read only where the controls are (not paused, no input block, actor alive).
// - Nothing here fails on missing references: a missing actor, sword, pause button, stage
//   manager, fader or camera controller skips the step that needs it. Without a fader the
//   checkpoint return happens at once.
// - Teleporting switches off and snaps CameraController::Instance (Main holds no camera).
// - A game controller plays by its own binding set (`_pad`) under the same rules; the pause
//   key goes through the pause button's OnPauseKey, so it steps back out of a settings page.

#include "game/characters/i_interactable.h"
#include "game/items/ability_id.h"
#include "game/player/pad_bindings.h"
#include "game/player/player_actions.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/input/key_code.h"

#include <set>
#include <string>

namespace hk {

class AreaEntryPoint;
class Camera;
class PlayerActor;
class Sword;
class TypeRegistry;

class PlayerController : public Behaviour {
public:
    static inline const std::string X_AXIS = "Horizontal";
    // The six actions' settings keys and default keys are kPlayerActions' (player_actions.h).
    static inline const std::string MOVE_LEFT_KEY{ActionInfo(PlayerAction::MoveLeft).keySetting};
    static inline const std::string MOVE_RIGHT_KEY{ActionInfo(PlayerAction::MoveRight).keySetting};
    static inline const std::string SWORD_LEFT_KEY{ActionInfo(PlayerAction::SwordLeft).keySetting};
    static inline const std::string SWORD_RIGHT_KEY{ActionInfo(PlayerAction::SwordRight).keySetting};
    static inline const std::string CHECKPOINT_KEY{ActionInfo(PlayerAction::Checkpoint).keySetting};
    static inline const std::string FULL_RESET_KEY{ActionInfo(PlayerAction::FullReset).keySetting};

    /// Slower than this while asked to walk with the blade let go, for PINNED_TIME seconds: the
    /// knight is held still by its blade, which then drags (see DragPinningBlade). A knight
    /// pushing a long blade along the ground slowly is moving, and left to it.
    static constexpr float PINNED_SPEED = 0.2f;  // world units per second
    static constexpr float PINNED_TIME = 0.25f;   // seconds
    static constexpr KeyCode DEFAULT_MOVE_LEFT_KEY = ActionInfo(PlayerAction::MoveLeft).defaultKey;
    static constexpr KeyCode DEFAULT_MOVE_RIGHT_KEY = ActionInfo(PlayerAction::MoveRight).defaultKey;
    static constexpr KeyCode DEFAULT_SWORD_LEFT_KEY = ActionInfo(PlayerAction::SwordLeft).defaultKey;
    static constexpr KeyCode DEFAULT_SWORD_RIGHT_KEY = ActionInfo(PlayerAction::SwordRight).defaultKey;
    static constexpr KeyCode DEFAULT_CHECKPOINT_KEY = ActionInfo(PlayerAction::Checkpoint).defaultKey;
    static constexpr KeyCode DEFAULT_FULL_RESET_KEY = ActionInfo(PlayerAction::FullReset).defaultKey;

    static constexpr float CHECKPOINT_FADE_OUT_TIME = 0.33f;
    static constexpr float CHECKPOINT_FADE_IN_TIME = 0.33f;
    static constexpr float DEATH_FADE_OUT_TIME = 0.6f;
    static constexpr float DEATH_FADE_IN_TIME = 0.5f;

    static inline Ref<PlayerController> Instance;

    Ref<Camera> _camera;  // nothing reads it
    Vec3 _respawnPos{0, 0, 0};
    Vec3 _checkPointPos{0, 0, 0};
    Ref<PlayerActor> _playerActor;
    Ref<Sword> _sword;
    float _swordTorque = 500;  // the sword keys' motor speed, degrees per second (see Sword::SetMotorSpeed)
    bool _allowControl = true;
    bool _canJump = false;  // nothing reads it
    std::set<AbilityId> _unlockedAbilities;
    int _maxPotions = 0;
    int _potionsCount = 0;
    int _money = 100;
    /// The last object announced as in range; may be empty.
    Ref<IInteractable> _interactionTarget;
    Ref<AreaEntryPoint> _spawnPoint;  // nothing reads it
    KeyCode _moveLeftKey = DEFAULT_MOVE_LEFT_KEY;
    KeyCode _moveRightKey = DEFAULT_MOVE_RIGHT_KEY;
    KeyCode _swordLeftKey = DEFAULT_SWORD_LEFT_KEY;
    KeyCode _swordRightKey = DEFAULT_SWORD_RIGHT_KEY;
    KeyCode _checkPointKey = DEFAULT_CHECKPOINT_KEY;
    KeyCode _fullResetKey = DEFAULT_FULL_RESET_KEY;

    PadBindings _pad;

    float _inputBlockTimer = 0;  // while positive, controls are not read
    float _lookAhead = 0;        // nothing reads it
    bool _firstUpdate = true;
    bool _isReturningToCheckpoint = false;

    /// The six bindings from the settings store, each falling back to its default.
    void RestoreKeyMapping();
    /// Writes the six bindings and flushes the settings store.
    void SaveKeyMapping();
    void RestoreDefaultKeyMapping();
    /// The key bound to `action` (one of the six fields above).
    KeyCode& key(PlayerAction action);
    KeyCode key(PlayerAction action) const;

    /// On-screen button presses: pressing one side clears the other.
    void OnPressMoveLeft();
    void OnPressMoveRight();
    /// Releasing either move button stops walking.
    void OnUpMoveLeft();
    void OnUpMoveRight();
    void OnPressMouseLeft();
    void OnPressMouseRight();
    void OnUpMouseLeft();
    void OnUpMouseRight();

    /// Fade out, move the player to _checkPointPos, fade in. Ignored while one is in progress
    /// or the stage is complete.
    void ReturnToCheckPoint();
    /// Switches off the active checkpoint (never a start one), moves the player to _respawnPos
    /// and makes that the checkpoint position.
    void RespawnPlayer();
    /// After the knight died: fade out, bring it back alive with full hit points at the last lit
    /// brazier (_checkPointPos), briefly invulnerable, and fade in; the run goes on.
    void ReturnAfterDeath();
    /// Dynamic body, unit scale, position `pos` with the camera snapped, sword rotation reset.
    /// The velocity stays.
    void TeleportPlayer(Vec3 pos);
    /// Dispatches onPlayerAbilityUnlock only the first time for each id.
    void UnlockAbility(AbilityId id);
    /// Raises the capacity, then fills the potions up.
    void AddMaxPotions(int amount);
    /// Capped by _maxPotions from above only.
    void AddPotions(int amount);
    /// Never below 0; the event carries the change.
    void AddMoney(int amount);
    void SetInteractionTarget(IInteractable* target);
    /// Announces only; the stored target stays until the next SetInteractionTarget.
    void RemoveInteractionTarget(IInteractable* target);

    /// Reads the controls for this frame; normally called from the per-frame step.
    void UpdateControls();

    bool isLeftPressed() const { return isLeft; }
    bool isRightPressed() const { return isRight; }
    bool isSwordLeftPressed() const { return isLPress; }
    bool isSwordRightPressed() const { return isRPress; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void ReadBindingKeys();
    void ReadPadKeys();
    void ReadDebugKeys();
    /// The sword is its own body on the hinge: it shrinks with the knight and loses its
    /// collision while the knight is dead, and both come back together.
    void KeepSwordWithKnight();
    /// A knight asked to walk that its own undriven blade holds still (lying across a pit,
    /// trailing into one, propping it off the ground) drags the blade instead: once held still
    /// for PINNED_TIME, the blade slides over what it lies on (Sword::SetDragged) until the walk
    /// ends or the blade is driven. A walk that goes is left as it was.
    void DragPinningBlade(const PlayerActor& actor, float command);

    bool isLeft = false;
    bool isRight = false;
    bool isLPress = false;
    bool isRPress = false;
    bool _swordPutAway = false;  // the blade's collider was switched off by a death
    float _pinnedTime = 0;       // asked to walk with the blade let go, and held still, this long
};

}  // namespace hk
