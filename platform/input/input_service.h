#pragma once
// The frame's input state, sampled at the start of each frame from SDL's events, injected
// events and a replay file, and served to `Input`.
//
// Rules:
// - An edge (down, up) lasts exactly the frame whose sampling saw it; a press and release
//   within one frame reads as down and up that frame, and not held.
// - Key repeats are not presses. A press of a key already held, or a release of one not held,
//   changes nothing.
// - Pointer buttons are the key codes Mouse0..Mouse6, so a key-down of Mouse1 and a
//   pointer-down of button 1 are the same thing.
// - Touches never come from the mouse, and SDL's mouse events made up from touches are ignored.
//   The first finger down while no other finger is down drives the primary pointer: its begin
//   presses Mouse0 and moves the pointer, its moves move it, its end releases Mouse0.
// - A touch that ended stays in the list for the frame it ended (phase Ended), then goes.
// - While a replay plays, SDL's events other than quit are dropped, so the run is the file's.
// - Controllers (hot-plugged through SDL's game-controller API and the mapping database that
//   comes with SDL) give JoystickButton codes. Their left stick and triggers also read as buttons:
//   a stick direction goes down when pushed past STICK_PRESS (the dead zone) and up again below
//   STICK_RELEASE, so a stick resting near the edge does not chatter; triggers likewise.

#include "platform/core/engine_service.h"
#include "platform/input/input.h"
#include "platform/input/input_event.h"
#include "platform/input/replay_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _SDL_GameController;
union SDL_Event;

namespace hk {

class Engine;

class InputService : public EngineService {
public:
    /// Serves `engine`: its frame count numbers recorded frames and its quit is requested.
    explicit InputService(Engine& engine);
    /// Serves the current engine.
    InputService();
    ~InputService() override;
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    /// Queues an event for the next frame's sampling (after that frame's SDL and replay events).
    void Inject(const InputEvent& event);

    /// Writes every event sampled from now on to `path` (replacing it), frames counted from the
    /// next frame as 1. Stops an earlier recording first. On failure sets `error` and returns false.
    bool StartRecording(const std::filesystem::path& path, std::string& error);
    /// Flushes and closes the recording; also done at destruction. False, with an error logged,
    /// if any of it failed to reach the file since it started (a full disk).
    bool StopRecording();
    bool isRecording() const { return _record.is_open(); }

    /// Plays `replay` from the next frame on (its frame 1), replacing a replay already playing.
    void PlayReplay(ReplayFile replay);
    /// A replay is playing: some of its events have not been sampled yet.
    bool isReplaying() const { return _replay.has_value(); }

    /// Called with every event sampled (live, injected or replayed) and the engine frame it
    /// applies in; an empty function removes the tap. For keeping a run's input in memory.
    using EventTap = std::function<void(int64_t frame, const InputEvent& event)>;
    void SetEventTap(EventTap tap) { _tap = std::move(tap); }
    /// Called when a new game begins in place of the old (Engine::StartAfresh) after `frame`,
    /// the old game's last, with HeldInput(): what a recording of the new game starts with.
    using GameStartTap = std::function<void(int64_t frame, const std::vector<InputEvent>& held)>;
    void SetGameStartTap(GameStartTap tap) { _gameStartTap = std::move(tap); }
    /// Events that bring input fresh from the program's start to what is held now: the pointer's
    /// place, the controller's axes, the touches and the keys and buttons down.
    std::vector<InputEvent> HeldInput() const;
    void StartAfresh() override;

    /// This frame's state, as `Input` serves it.
    bool GetKeyDown(KeyCode code) const { return Flag(_down, code); }
    bool GetKey(KeyCode code) const { return Flag(_held, code); }
    bool GetKeyUp(KeyCode code) const { return Flag(_up, code); }
    uint8_t GetKeyDownModifiers(KeyCode code) const;
    bool AnyKeyDown() const { return _firstDown != KeyCode::None; }
    KeyCode FirstKeyDown() const { return _firstDown; }
    Vec2 MousePosition() const { return _pointer; }
    /// The last value of a controller axis, -1..1 (0 without a controller).
    float GetAxis(ControllerAxis axis) const { return _axes[static_cast<size_t>(axis)]; }
    static constexpr float STICK_PRESS = 0.5f;
    static constexpr float STICK_RELEASE = 0.35f;
    const std::vector<Touch>& Touches() const { return _touches; }

    /// Samples this frame's input.
    void BeginFrame() override;
    /// Flushes the recording, so a crash loses at most the frame in progress.
    void EndFrame() override;

private:
    static bool Flag(const std::array<bool, kKeyCodeLimit>& flags, KeyCode code);
    void PumpSdl();
    void TranslateSdl(const SDL_Event& event);
    void OpenControllers();
    void CloseControllers();
    void Apply(const InputEvent& event);
    void Press(KeyCode code, uint8_t modifiers = 0);
    uint8_t HeldModifiers() const;
    void Release(KeyCode code);
    void ApplyAxis(int axis, float value);
    void AxisButton(KeyCode code, float amount);  // amount: how far towards that button, 0..1
    Touch* FindTouch(int64_t finger);  // a touch that has not ended
    void Record(const InputEvent& event);

    Engine* _engine;

    std::array<bool, kKeyCodeLimit> _held{};
    std::array<bool, kKeyCodeLimit> _down{};
    std::array<bool, kKeyCodeLimit> _up{};
    std::array<uint8_t, kKeyCodeLimit> _downModifiers{};  // valid where _down is set
    KeyCode _firstDown = KeyCode::None;  // lowest code down this frame
    Vec2 _pointer{0, 0};
    std::array<float, kControllerAxisCount> _axes{};
    std::vector<Touch> _touches;
    std::optional<int64_t> _pointerFinger;  // the finger driving the primary pointer

    std::vector<InputEvent> _frameEvents;  // reused every frame
    std::vector<InputEvent> _injected;
    Vec2 _sdlPointer{0, 0};  // last SDL mouse position, so button events can carry a move

    bool _controllersOpened = false;
    bool _ownsControllerSubsystem = false;
    std::vector<_SDL_GameController*> _controllers;

    std::optional<ReplayFile> _replay;
    size_t _replayNext = 0;
    int64_t _replayStartFrame = 0;

    EventTap _tap;
    GameStartTap _gameStartTap;

    std::ofstream _record;
    std::filesystem::path _recordPath;
    int64_t _recordStartFrame = 0;
    bool _recordDirty = false;
    bool _recordFailed = false;  // a write failed; the file is incomplete
};

}  // namespace hk
