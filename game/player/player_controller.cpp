/*
 * Turns key, pad and on-screen button input into walk and sword commands, and carries out
 * checkpoint returns, revival and resets. Each update folds keys and pad buttons into four shared
 * press flags; once the pause and input-block checks pass, UpdateControls turns the flags into a
 * direction for the actor and a motor speed for the sword. The late update then matches the sword
 * to the knight's scale and life state. Respawn, checkpoint return and revival all meet in
 * TeleportPlayer, the last two behind a fade when there is a Fader. Abilities, potions and money
 * change here and are announced through EventManager.
 */
#include "game/player/player_controller.h"

#include "game/camera/camera_controller.h"
#include "game/events/event_manager.h"
#include "game/flow/area_entry_point.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/sword.h"
#include "game/ui/fader.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/settings/settings_store.h"

#include <algorithm>
#include <cmath>

namespace hk {

namespace {

// Bindings are stored as the integer value of their KeyCode, so renumbering that enum would change
// what saved settings mean.
KeyCode ReadKey(const std::string& key, KeyCode def) {
    return static_cast<KeyCode>(Settings().GetInt(key, static_cast<int>(def)));
}

// Leaves the flush to the caller, so SaveKeyMapping can write six keys and flush once.
void WriteKey(const std::string& key, KeyCode code) { Settings().SetInt(key, static_cast<int>(code)); }

// The six bindings' fields, in kPlayerActions' order.
constexpr KeyCode PlayerController::* kKeyFields[] = {
    &PlayerController::_moveLeftKey,   &PlayerController::_moveRightKey,   &PlayerController::_swordLeftKey,
    &PlayerController::_swordRightKey, &PlayerController::_checkPointKey, &PlayerController::_fullResetKey};
// Compares the count only: a missing field stops the build, but two fields in the wrong order
// would pass.
static_assert(std::size(kKeyFields) == kPlayerActions.size());

// Loading and the title come before the run: no key may change the world then.
bool BeforeTheRun() {
    // Without a Main there is no title to wait for, so the answer is false and the keys work.
    const Main* main = Main::Instance.get();
    // The press that leaves the title starts the run and nothing more.
    return main && (main->_state == Main::GameState::Loading || main->_state == Main::GameState::Title ||
                    main->gameStartedThisFrame());
}

}  // namespace

// Keeps the first live controller: a later duplicate destroys its own object and leaves Instance
// alone. An instance already being destroyed does not count, so its successor can take over.
void PlayerController::OnCreate() {
    if (Instance && Instance.get() != this && !Instance->isDestroying()) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

// Clears Instance only while it points here; a rejected duplicate being destroyed must not
// unregister the live controller.
void PlayerController::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void PlayerController::OnStart() {
    RestoreKeyMapping();
    _pad.Restore();
}

// Indexes the table by the action's enum value, so PlayerAction's numbering must match the order
// of kKeyFields. The reference returned lets RestoreKeyMapping assign through it.
KeyCode& PlayerController::key(PlayerAction action) { return this->*kKeyFields[static_cast<size_t>(action)]; }

KeyCode PlayerController::key(PlayerAction action) const { return this->*kKeyFields[static_cast<size_t>(action)]; }

void PlayerController::RestoreKeyMapping() {
    for (const PlayerActionInfo& a : kPlayerActions) key(a.action) = ReadKey(std::string(a.keySetting), a.defaultKey);
}

void PlayerController::SaveKeyMapping() {
    for (const PlayerActionInfo& a : kPlayerActions) WriteKey(std::string(a.keySetting), key(a.action));
    Settings().Flush();
}

// Saves at once, so the defaults replace the stored bindings too. The controller's set in _pad is
// not touched.
void PlayerController::RestoreDefaultKeyMapping() {
    for (const PlayerActionInfo& a : kPlayerActions) key(a.action) = a.defaultKey;
    SaveKeyMapping();
}

// Writes both flags so that the latest press wins: with right held, pressing left leaves only
// isLeft set.
void PlayerController::OnPressMoveLeft() {
    isLeft = true;
    isRight = false;
}

void PlayerController::OnPressMoveRight() {
    isRight = true;
    isLeft = false;
}

// Clears both sides, whichever was let go. ReadKeyPair relies on this: it is given one release
// method for the pair and presses again the side still held.
void PlayerController::OnUpMoveLeft() {
    isLeft = false;
    isRight = false;
}

void PlayerController::OnUpMoveRight() {
    isLeft = false;
    isRight = false;
}

// The sword has its own pair of flags under the same rule as the walk, so walking and turning the
// blade can go on together.
void PlayerController::OnPressMouseLeft() {
    isLPress = true;
    isRPress = false;
}

void PlayerController::OnPressMouseRight() {
    isRPress = true;
    isLPress = false;
}

void PlayerController::OnUpMouseLeft() {
    isLPress = false;
    isRPress = false;
}

void PlayerController::OnUpMouseRight() {
    isLPress = false;
    isRPress = false;
}

namespace {

// One side of a pair: its bound key and, on a controller, the stick or trigger beside it.
struct KeySide {
    // Stays None for the keyboard pairs; only ReadPadKeys names a second input.
    KeyCode key, companion = KeyCode::None;
    bool Down() const { return Input::GetKeyDown(key) || Input::GetKeyDown(companion); }
    bool Held() const { return Input::GetKey(key) || Input::GetKey(companion); }
    // A release counts only when neither input is held any more: letting go of the button while
    // the stick still points that way changes nothing.
    bool LetGo() const { return (Input::GetKeyUp(key) || Input::GetKeyUp(companion)) && !Held(); }
};

// A press takes over; a release clears both sides, as the buttons do, and a side still held takes
// over again, so rolling from one key to the other never leaves the knight or blade idle.
void ReadKeyPair(PlayerController& pc, KeySide left, KeySide right, void (PlayerController::*pressLeft)(),
                 void (PlayerController::*pressRight)(), void (PlayerController::*release)()) {
    // Left comes before right, so if both go down in the same frame, right is the side left
    // standing.
    if (left.Down()) (pc.*pressLeft)();
    if (right.Down()) (pc.*pressRight)();
    // Without a key event nothing is written, so a flag set by an on-screen button survives the
    // frames in between.
    if (left.LetGo() || right.LetGo()) {
        (pc.*release)();
        // Example: left is held, right is pressed and let go. The release clears both flags, then
        // left is pressed again because it is still held. If both keys are up, the pair stays
        // idle.
        if (left.Held() && !right.Held()) (pc.*pressLeft)();
        if (right.Held() && !left.Held()) (pc.*pressRight)();
    }
}

}  // namespace

// OnUpMoveLeft and OnUpMouseLeft serve both sides of their pairs, since the right-hand versions do
// the same.
void PlayerController::ReadBindingKeys() {
    ReadKeyPair(*this, {_moveLeftKey}, {_moveRightKey}, &PlayerController::OnPressMoveLeft,
                &PlayerController::OnPressMoveRight, &PlayerController::OnUpMoveLeft);
    ReadKeyPair(*this, {_swordLeftKey}, {_swordRightKey}, &PlayerController::OnPressMouseLeft,
                &PlayerController::OnPressMouseRight, &PlayerController::OnUpMouseLeft);
}

// Writes the same flags as ReadBindingKeys and runs after it, so a pad press has the last word
// when both devices act in one frame.
void PlayerController::ReadPadKeys() {
    ReadKeyPair(*this, {_pad._moveLeft, PadBindings::STICK_MOVE_LEFT}, {_pad._moveRight, PadBindings::STICK_MOVE_RIGHT},
                &PlayerController::OnPressMoveLeft, &PlayerController::OnPressMoveRight, &PlayerController::OnUpMoveLeft);
    ReadKeyPair(*this, {_pad._swordLeft, PadBindings::TRIGGER_SWORD_LEFT},
                {_pad._swordRight, PadBindings::TRIGGER_SWORD_RIGHT}, &PlayerController::OnPressMouseLeft,
                &PlayerController::OnPressMouseRight, &PlayerController::OnUpMouseLeft);
}

// Grow and Shrink stop at their own limits, so repeated presses at either end of the blade's range
// do nothing.
void PlayerController::ReadDebugKeys() {
    if (Input::GetKeyDown(KeyCode::Alpha9) && Main::Instance) Main::Instance->EndGame();
    if (Input::GetKeyDown(KeyCode::Minus) && _sword) _sword->Shrink();
    if (Input::GetKeyDown(KeyCode::Equals) && _sword) _sword->Grow();
    StageManager* stages = StageManager::Instance.get();
    if (Input::GetKeyDown(KeyCode::RightBracket) && stages) stages->SetStage(stages->_activeStage + 1);
    if (Input::GetKeyDown(KeyCode::LeftBracket) && stages) stages->SetStage(stages->_activeStage - 1);
}

void PlayerController::OnUpdate() {
    // Setup waits for a StageManager: until one exists the flag stays set and the next frame tries
    // again.
    if (_firstUpdate) {
        StageManager* stages = StageManager::Instance.get();
        if (stages) {
            _firstUpdate = false;
            if (Sword* sword = _sword.get()) {
                // One step for each stage before the active one: with _activeStage at 2 the blade
                // grows twice. Grow ignores calls beyond the last form.
                for (int i = 0; i < stages->_activeStage; ++i) sword->Grow();
                // At stage 0 the loop never calls Grow, so this call is what sets the sprite and
                // centre of mass there.
                sword->UpdateSwordState();
            }
            RespawnPlayer();
        }
    }

    // Read ahead of the pause return below, so the same key still works while the game is paused.
    if ((Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(_pad._pause)) && PauseButtonUI::Instance &&
        !BeforeTheRun())
        PauseButtonUI::Instance->OnPauseKey();

    // Every frame, paused or not, so a key let go during the pause never stays pressed.
    ReadBindingKeys();
    ReadPadKeys();

    if (PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused) return;

    // Debug keys are held back by the pause, but not by the input block or the knight's death.
    if (Application::IsEditor()) ReadDebugKeys();

    // The frame that uses up the timer still returns: 0.01 left and a step of 0.016 gives -0.006,
    // and controls resume on the next frame. The press flags were kept current meanwhile, so a key
    // held through the block acts at once.
    if (_inputBlockTimer > 0) {
        _inputBlockTimer -= Time::DeltaTime();
        return;
    }
    // A dead knight takes no commands, the checkpoint and full reset keys included.
    if (_playerActor && _playerActor->_isAlive()) UpdateControls();
}

// After the tweens, so the sword shows the knight's scale of this very frame.
void PlayerController::OnLateUpdate() { KeepSwordWithKnight(); }

void PlayerController::KeepSwordWithKnight() {
    PlayerActor* actor = _playerActor.get();
    Sword* sword = _sword.get();
    if (!actor || !sword) return;
    const Vec3 scale = actor->transform().localScale();
    // Written only when it differs, so a frame without a change of scale leaves the sword's
    // transform alone.
    if (sword->transform().localScale() != scale) sword->transform().SetLocalScale(scale);
    // Only on the change, so whatever else switches the blade off while alive keeps it off.
    const bool dead = !actor->_isAlive();
    if (dead == _swordPutAway) return;
    // Noted before the collider is looked up, so each death or revival is handled once even if the
    // model or its collider is missing.
    _swordPutAway = dead;
    if (GameObject* model = sword->_model.get())
        if (Collider* blade = model->GetComponent<Collider>()) blade->SetEnabled(!dead);
}

void PlayerController::UpdateControls() {
    if (BeforeTheRun()) return;
    // A full reset ends this frame's controls, while a checkpoint return further down lets the
    // walk and sword commands still go out.
    if (Input::GetKeyDown(_fullResetKey) || Input::GetKeyDown(_pad._fullReset)) {
        Log::Info("从新开始");
        GameplayUtils::RestartGame(true);
        return;
    }
    if (Input::GetKeyDown(_checkPointKey) || Input::GetKeyDown(_pad._checkpoint)) {
        Log::Info("位置重置");
        ReturnToCheckPoint();
    }

    PlayerActor* actor = _playerActor.get();
    // While loading, the knight is asked to stand still whatever direction is held.
    if (Main::Instance && Main::Instance->_isLoading()) {
        Log::Info("移动");
        if (actor) actor->Move(0);
        return;
    }
    // This method is public, so it cannot count on OnUpdate's check that the knight is alive.
    if (!actor || !actor->_isAlive()) return;

    // Off the ground the direction stays 0 whatever is held, so these keys steer the walk only
    // while grounded. Move is called either way.
    float direction = 0;
    if (actor->_isGrounded() && _allowControl) {
        if (isRight && !isLeft) direction = 1;
        else if (isLeft && !isRight) direction = -1;
    }
    actor->Move(direction);

    // Left turns with a negative speed, right with a positive one: -500 or 500 at the default
    // torque. Neither key leaves 0, which makes SetMotorSpeed switch the motor off.
    float command = 0;
    if (_allowControl) {
        if (isLPress && !isRPress) command = -_swordTorque;
        else if (isRPress && !isLPress) command = _swordTorque;
    }
    if (_sword) {
        _sword->SetMotorSpeed(command);
        DragPinningBlade(*actor, command);
    }
}

// Uses _sword unchecked: the caller must have made sure it is set, as UpdateControls does.
void PlayerController::DragPinningBlade(const PlayerActor& actor, float command) {
    // Asked to walk (on the ground, or held off it by the blade itself) with the blade let go.
    const bool straining = _allowControl && isRight != isLeft && command == 0;
    const RigidBody* body = actor._rigidBody.get();
    // Without a body this is false, so a drag cannot begin.
    const bool still = body && std::abs(body->velocity().x) < PINNED_SPEED;
    // Counts unbroken time only. In steps of 0.02 s the 13th still frame reaches 0.26 and passes
    // PINNED_TIME, while a single frame at speed 0.3 before that starts the count again from 0.
    _pinnedTime = straining && (still || _sword->isDragged()) ? _pinnedTime + Time::DeltaTime() : 0;
    // Once on, the drag holds itself until straining ends. The knight starts to move as soon as
    // the blade slides, so testing the speed again here would switch the friction back and forth.
    _sword->SetDragged(straining && (_sword->isDragged() || _pinnedTime >= PINNED_TIME));
}

void PlayerController::ReturnToCheckPoint() {
    if (StageManager::Instance && StageManager::Instance->_stageComplete) return;
    if (_isReturningToCheckpoint) return;
    // Raised before the fade and lowered by its last callback, so repeated presses are ignored.
    // ReturnAfterDeath raises the same flag, which keeps the checkpoint key out of a revival.
    _isReturningToCheckpoint = true;

    Fader* fader = Fader::Instance.get();
    if (!fader) {
        TeleportPlayer(_checkPointPos);
        _isReturningToCheckpoint = false;
        return;
    }
    // The callbacks run after this method has returned, when the controller may be gone, so they
    // hold a Ref and test it.
    Ref<PlayerController> self(this);
    fader->CrossFade(
        CHECKPOINT_FADE_OUT_TIME, 0, CHECKPOINT_FADE_IN_TIME,
        [self] {
            // The position is read when the callback runs, not when the key was pressed, so a
            // checkpoint reached in between counts.
            if (self) self->TeleportPlayer(self->_checkPointPos);
        },
        0,
        [self] {
            if (self) self->_isReturningToCheckpoint = false;
        });
}

void PlayerController::ReturnAfterDeath() {
    Ref<PlayerController> self(this);
    // Shared by both paths below: run by the fade, or at once when there is no fader.
    const auto bringBack = [self] {
        PlayerController* pc = self.get();
        PlayerActor* actor = pc ? pc->_playerActor.get() : nullptr;
        if (!actor) return;
        pc->TeleportPlayer(pc->_checkPointPos);
        // TeleportPlayer keeps the velocity, so without this the knight would arrive still moving
        // as it did when it died.
        if (RigidBody* body = actor->_rigidBody.get()) body->SetVelocity({0, 0});
        // Revive before dispatching, so that listeners get the hit points as they stand after the
        // revival.
        actor->TriggerRevive();
        EventManager::onPlayerHpChanged.Dispatch(actor->_hp);
        // A moment's grace, shown by the flicker, so an enemy by the brazier cannot strike at once.
        actor->_invulTimer = actor->_invulTime;
        actor->Flicker(actor->_invulTime);
    };
    Fader* fader = Fader::Instance.get();
    if (!fader) {
        bringBack();
        return;
    }
    // Unlike ReturnToCheckPoint, this does not turn back when the flag is already up: a death must
    // lead to a revival even then.
    _isReturningToCheckpoint = true;
    fader->CrossFade(DEATH_FADE_OUT_TIME, 0, DEATH_FADE_IN_TIME, bringBack, 0, [self] {
        if (self) self->_isReturningToCheckpoint = false;
    });
}

void PlayerController::RespawnPlayer() {
    // The start checkpoint keeps its glow: the respawn puts the player back beside it.
    if (CheckPointTrigger* active = CheckPointTrigger::s_activeCheckPoint.get(); active && !active->_isStart)
        active->Deactivate();
    // Moves the checkpoint as well, so a later return does not lead to the brazier just switched
    // off.
    _checkPointPos = _respawnPos;
    TeleportPlayer(_respawnPos);
}

void PlayerController::TeleportPlayer(Vec3 pos) {
    if (PlayerActor* actor = _playerActor.get()) {
        // Body type and scale are put back here so that respawn, checkpoint return and revival all
        // end in the same state, whatever was changed before.
        if (RigidBody* body = actor->_rigidBody.get()) body->SetBodyType(BodyType::Dynamic);
        actor->transform().SetLocalScale({1, 1, 1});

        CameraController* cam = CameraController::Instance.get();
        // The camera controller is off during the jump and snapped before it comes back on, so the
        // view cuts to the new place instead of travelling there. The snap must follow
        // SetPosition, or it would aim at the old spot.
        if (cam) cam->SetEnabled(false);
        actor->transform().SetPosition(pos);
        if (cam) {
            cam->SnapToTarget();
            cam->SetEnabled(true);
        }
    }
    // The identity rotation, w first. It is applied even when there is no actor to move.
    if (Sword* sword = _sword.get()) sword->transform().SetRotation(Quat(1, 0, 0, 0));
}

void PlayerController::UnlockAbility(AbilityId id) {
    // The ability is applied on each call, while the set guards only the event. Without an actor
    // the id is still recorded and announced.
    if (PlayerActor* actor = _playerActor.get()) {
        if (id == AbilityId::Glide) actor->_canGlide = true;
        else if (id == AbilityId::DoubleJump) actor->_maxNumJumps = 2;
    }
    if (_unlockedAbilities.insert(id).second) EventManager::onPlayerAbilityUnlock.Dispatch(id);
}

void PlayerController::AddMaxPotions(int amount) {
    // The capacity must rise first, because AddPotions caps against it.
    _maxPotions += amount;
    // Adding the whole capacity fills up from any count of 0 or more: capacity 3 raised by 1 with
    // 1 potion left gives min(4, 1 + 4) = 4.
    AddPotions(_maxPotions);
    if (amount > 0) EventManager::onPlayerMaxPotionsChanged.Dispatch(amount);
}

// A negative amount spends potions: 2 and -1 leave 1. The event carries the new count and goes out
// even when the cap left it unchanged.
void PlayerController::AddPotions(int amount) {
    _potionsCount = std::min(_maxPotions, _potionsCount + amount);
    EventManager::onPlayerPotionsCountChanged.Dispatch(_potionsCount);
}

void PlayerController::AddMoney(int amount) {
    // Spending stops at zero: 30 and -50 leave 0.
    _money = std::max(0, _money + amount);
    EventManager::onPlayerMoneyChanged.Dispatch(amount);
}

// The old target is told to leave before the new one is told to enter. Null only leaves, and
// passing the current target again sends it both calls.
void PlayerController::SetInteractionTarget(IInteractable* target) {
    if (IInteractable* current = _interactionTarget.get()) current->OnInteractionRangeExited();
    _interactionTarget = Ref<IInteractable>(target);
    if (IInteractable* next = _interactionTarget.get()) next->OnInteractionRangeEntered();
}

void PlayerController::RemoveInteractionTarget(IInteractable* target) {
    if (target) target->OnInteractionRangeExited();
}

// Members are published under string names, so a changed string changes the registered name even
// if the member keeps its own. State such as _pad, _unlockedAbilities and _inputBlockTimer is not
// registered.
void PlayerController::RegisterType(TypeRegistry& r) {
    r.Component<PlayerController>("PlayerController")
        .Field("_camera", &PlayerController::_camera)
        .Field("_respawnPos", &PlayerController::_respawnPos)
        .Field("_checkPointPos", &PlayerController::_checkPointPos)
        .Field("_playerActor", &PlayerController::_playerActor)
        .Field("_sword", &PlayerController::_sword)
        .Field("_swordTorque", &PlayerController::_swordTorque)
        .Field("_allowControl", &PlayerController::_allowControl)
        .Field("_canJump", &PlayerController::_canJump)
        .Field("_maxPotions", &PlayerController::_maxPotions)
        .Field("_potionsCount", &PlayerController::_potionsCount)
        .Field("_money", &PlayerController::_money)
        .Field("_spawnPoint", &PlayerController::_spawnPoint)
        .Field("_moveLeftKey", &PlayerController::_moveLeftKey)
        .Field("_moveRightKey", &PlayerController::_moveRightKey)
        .Field("_swordLeftKey", &PlayerController::_swordLeftKey)
        .Field("_swordRightKey", &PlayerController::_swordRightKey)
        .Field("_checkPointKey", &PlayerController::_checkPointKey)
        .Field("_fullResetKey", &PlayerController::_fullResetKey)
        .Operation("OnPressMoveLeft", &PlayerController::OnPressMoveLeft)
        .Operation("OnPressMoveRight", &PlayerController::OnPressMoveRight)
        .Operation("OnUpMoveLeft", &PlayerController::OnUpMoveLeft)
        .Operation("OnUpMoveRight", &PlayerController::OnUpMoveRight)
        .Operation("OnPressMouseLeft", &PlayerController::OnPressMouseLeft)
        .Operation("OnPressMouseRight", &PlayerController::OnPressMouseRight)
        .Operation("OnUpMouseLeft", &PlayerController::OnUpMouseLeft)
        .Operation("OnUpMouseRight", &PlayerController::OnUpMouseRight)
        .Operation("ReturnToCheckPoint", &PlayerController::ReturnToCheckPoint)
        .Operation("RespawnPlayer", &PlayerController::RespawnPlayer)
        .Operation("SaveKeyMapping", &PlayerController::SaveKeyMapping)
        .Operation("RestoreKeyMapping", &PlayerController::RestoreKeyMapping)
        .Operation("RestoreDefaultKeyMapping", &PlayerController::RestoreDefaultKeyMapping)
        .Operation("AddMaxPotions", &PlayerController::AddMaxPotions)
        .Operation("AddPotions", &PlayerController::AddPotions)
        .Operation("AddMoney", &PlayerController::AddMoney);
}

}  // namespace hk
