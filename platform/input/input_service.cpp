/*
 * Turns SDL events, replay entries and injected events into the key, pointer, touch and axis state
 * that the game reads during a frame. BeginFrame clears the one-frame flags, gathers the events of
 * the three sources in that order into `_frameEvents`, then passes each to the recording, the tap
 * and Apply. Because state changes go through events, a recording sees the same sequence that
 * Apply does. EndFrame flushes the recording once the frame is over. Replay and recording count
 * frames from the moment they were started.
 */
#include "platform/input/input_service.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"
#include "platform/input/sdl_input_map.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace hk {

namespace {

// Pointer buttons are mapped by adding to kMouse0, and a controller's removal walks kJoystick0 to
// kJoystickLast, so both groups of codes must stay contiguous.
constexpr int kMouse0 = static_cast<int>(KeyCode::Mouse0);
constexpr int kJoystick0 = static_cast<int>(KeyCode::JoystickButton0);
constexpr int kJoystickLast = static_cast<int>(KeyCode::JoystickRightTrigger);

// Guards the arrays indexed by key code. Value 0 is refused as well, so it can be neither pressed
// nor read as held.
bool Valid(KeyCode code) {
    const int value = static_cast<int>(code);
    return value > 0 && value < kKeyCodeLimit;
}

// Falls back to the focused window when the event's window id is unknown. With no window at all
// the size is 0 by 0, which puts a touch at the origin.
Vec2 WindowSize(uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) window = SDL_GetKeyboardFocus();
    if (!window) window = SDL_GetMouseFocus();
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// SDL's KMOD masks cover the left and right keys together, so either side sets the bit.
uint8_t ModifiersFromSdl(uint16_t mod) {
    uint8_t m = 0;
    if (mod & KMOD_SHIFT) m |= kModifierShift;
    if (mod & KMOD_CTRL) m |= kModifierControl;
    if (mod & KMOD_ALT) m |= kModifierAlt;
    return m;
}

}  // namespace

InputService::InputService(Engine& engine) : _engine(&engine) {}

InputService::InputService() : _engine(Engine::CurrentOrNull()) {}

InputService::~InputService() {
    StopRecording();
    CloseControllers();
}

bool InputService::Flag(const std::array<bool, kKeyCodeLimit>& flags, KeyCode code) {
    return Valid(code) && flags[static_cast<size_t>(code)];
}

// Waits for the next BeginFrame. An event injected by the tap while events are being applied also
// lands in the following frame, since the queue was emptied before that loop.
void InputService::Inject(const InputEvent& event) { _injected.push_back(event); }

// Ends a running recording first. On failure `error` is set and nothing is being recorded.
bool InputService::StartRecording(const std::filesystem::path& path, std::string& error) {
    StopRecording();
    std::filesystem::path file;
    if (const std::string problem = OutputFileProblem(path, file); !problem.empty()) {
        error = fmt::format("cannot write the replay file '{}': {}", path.string(), problem);
        return false;
    }
    // Binary mode keeps '\n' as a single byte on every platform.
    _record.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!_record) {
        _record = std::ofstream();
        error = fmt::format("{}: cannot write the replay file", path.string());
        return false;
    }
    _record << ReplayFile::kHeader << '\n';
    _recordPath = path;
    _recordFailed = false;
    _recordStartFrame = _engine ? _engine->clock().frameCount : 0;
    // Marks the header as unflushed, so the next EndFrame writes it out even if no input arrives.
    _recordDirty = true;
    return true;
}

// Returns true when nothing was being recorded; otherwise, whether the whole file was written.
bool InputService::StopRecording() {
    if (!_record.is_open()) return true;
    _record.flush();
    // Checked after the flush, so errors in buffered lines count; the test after close catches
    // those that appear at closing.
    const bool ok = static_cast<bool>(_record) && !_recordFailed;
    _record.close();
    const bool closed = ok && !_record.fail();
    if (!closed) Log::Error("{}: writing the replay file failed", _recordPath.string());
    _record = std::ofstream();
    _recordDirty = false;
    _recordFailed = false;
    return closed;
}

// Replaces a replay in progress. An empty replay ends playback, so SDL input is read again.
void InputService::PlayReplay(ReplayFile replay) {
    _replayNext = 0;
    _replayStartFrame = _engine ? _engine->clock().frameCount : 0;
    if (replay.entries().empty()) {
        _replay.reset();
        return;
    }
    _replay = std::move(replay);
}

void InputService::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    _firstDown = KeyCode::None;
    // Ended touches stay listed through the frame in which they ended and go here. The survivors
    // become Stationary until an event of this frame moves them.
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : _touches) t.phase = TouchPhase::Stationary;

    _frameEvents.clear();
    // Runs before the replay advances: on the frame that takes the last entries `_replay` is still
    // set here, so live input resumes a frame later.
    PumpSdl();
    if (_replay) {
        // Started at frame count 100, an entry for frame 3 is due at count 103. The `<=` below
        // also picks up entries of frames that were skipped; entries are taken in file order, so
        // one with a later frame holds back those behind it.
        const int64_t frame = (_engine ? _engine->clock().frameCount : 0) - _replayStartFrame;
        const auto& entries = _replay->entries();
        while (_replayNext < entries.size() && entries[_replayNext].frame <= frame)
            _frameEvents.push_back(entries[_replayNext++].event);
        if (_replayNext == entries.size()) _replay.reset();
    }
    _frameEvents.insert(_frameEvents.end(), _injected.begin(), _injected.end());
    _injected.clear();

    for (const InputEvent& e : _frameEvents) {
        Record(e);
        if (_tap) _tap(_engine ? _engine->clock().frameCount : 0, e);
        Apply(e);
    }
}

void InputService::EndFrame() {
    if (_recordDirty && _record.is_open()) {
        // Flushing once a frame instead of per event keeps the cost low while leaving at most the
        // current frame's lines in the buffer.
        _record.flush();
        if (!_record && !_recordFailed) {
            // Limits the message to one per recording and makes StopRecording return false.
            _recordFailed = true;
            Log::Error("{}: writing the replay file failed; the rest of the session is not recorded",
                       _recordPath.string());
        }
    }
    _recordDirty = false;
}

void InputService::Record(const InputEvent& event) {
    if (!_record.is_open()) return;
    const int64_t frame = (_engine ? _engine->clock().frameCount : 0) - _recordStartFrame;
    // Frames are written from 1 up: with recording started at count 100, an event at 103 is
    // written as 3, and one still within frame 100 as 1.
    _record << ReplayFile::FormatLine(std::max<int64_t>(frame, 1), event) << '\n';
    _recordDirty = true;
}

uint8_t InputService::GetKeyDownModifiers(KeyCode code) const {
    // `_downModifiers` is not cleared between frames, so the GetKeyDown test keeps the bits of an
    // older press from showing.
    return GetKeyDown(code) ? _downModifiers[static_cast<size_t>(code)] : 0;
}

// Modifiers by the order of events, so a press and release of Alt+Enter within one frame counts.
uint8_t InputService::HeldModifiers() const {
    uint8_t m = 0;
    if (GetKey(KeyCode::LeftShift) || GetKey(KeyCode::RightShift)) m |= kModifierShift;
    if (GetKey(KeyCode::LeftControl) || GetKey(KeyCode::RightControl)) m |= kModifierControl;
    if (GetKey(KeyCode::LeftAlt) || GetKey(KeyCode::RightAlt)) m |= kModifierAlt;
    return m;
}

// A press of a key already held is ignored, so one reported twice, or by two sources, gives a
// single down.
void InputService::Press(KeyCode code, uint8_t modifiers) {
    if (!Valid(code)) return;
    const auto i = static_cast<size_t>(code);
    if (_held[i]) return;
    // Combines both sources: the system's bits cover modifiers whose own press was not seen here,
    // and the tracked keys cover events that carry no bits, such as replayed ones. Done before
    // `_held` is set, so a modifier key does not count itself through HeldModifiers.
    _downModifiers[i] = static_cast<uint8_t>(modifiers | HeldModifiers());
    _held[i] = true;
    _down[i] = true;
    // Keeps the lowest code, not the earliest press: code 50 followed by code 20 leaves 20.
    if (_firstDown == KeyCode::None || code < _firstDown) _firstDown = code;
}

void InputService::Release(KeyCode code) {
    if (!Valid(code)) return;
    const auto i = static_cast<size_t>(code);
    // Without a press there is no up. A press and release within one frame leave both `_down` and
    // `_up` set, with `_held` false.
    if (!_held[i]) return;
    _held[i] = false;
    _up[i] = true;
}

// Skips ended touches, so a finger id reused within the same frame starts a new touch instead of
// reviving the old one. The pointer is valid until `_touches` changes size.
Touch* InputService::FindTouch(int64_t finger) {
    for (Touch& t : _touches)
        if (t.fingerId == finger && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

void InputService::Apply(const InputEvent& e) {
    const auto pointerKey = [](int button) { return static_cast<KeyCode>(kMouse0 + button); };
    switch (e.type) {
        case InputEventType::KeyDown: Press(e.key, e.modifiers); break;
        case InputEventType::KeyUp: Release(e.key); break;
        case InputEventType::KeyHeld:
            // Sets neither `_down` nor `_firstDown`, so the key reads as held without a press; its
            // later release does report an up.
            if (Valid(e.key)) _held[static_cast<size_t>(e.key)] = true;
            break;
        case InputEventType::PointerMove: _pointer = e.position; break;
        case InputEventType::PointerDown:
            // The range check keeps an odd button number from landing on an unrelated key code.
            if (e.button >= 0 && e.button < kPointerButtonCount) Press(pointerKey(e.button));
            break;
        case InputEventType::PointerUp:
            if (e.button >= 0 && e.button < kPointerButtonCount) Release(pointerKey(e.button));
            break;
        case InputEventType::TouchBegin:
            // A second begin for a live finger is treated as a move. A touch that began this frame
            // keeps Began, so readers still see its start.
            if (Touch* t = FindTouch(e.finger)) {
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                break;
            }
            // A finger drives the pointer only if it lands while no other is down. With fingers A
            // then B down, lifting A frees the pointer but B does not take it over; the next touch
            // to begin after B has lifted does. The check must come before the new touch is added.
            if (!_pointerFinger && std::none_of(_touches.begin(), _touches.end(), [](const Touch& t) {
                    return t.phase != TouchPhase::Ended;
                })) {
                _pointerFinger = e.finger;
                _pointer = e.position;
                Press(KeyCode::Mouse0);
            }
            _touches.push_back({e.finger, e.position, TouchPhase::Began});
            break;
        case InputEventType::TouchMove:
            if (Touch* t = FindTouch(e.finger)) {
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                if (_pointerFinger == e.finger) _pointer = e.position;
            }
            break;
        case InputEventType::TouchEnd:
            if (Touch* t = FindTouch(e.finger)) {
                t->position = e.position;
                // Overwrites Began for a tap shorter than a frame: the touch list then shows just
                // Ended, while Mouse0 reads both down and up.
                t->phase = TouchPhase::Ended;
                if (_pointerFinger == e.finger) {
                    _pointer = e.position;
                    _pointerFinger.reset();
                    Release(KeyCode::Mouse0);
                }
            }
            break;
        case InputEventType::Quit:
            if (_engine) _engine->RequestQuit();
            break;
        case InputEventType::ControllerAxis:
            ApplyAxis(e.button, e.position.x);
            break;
    }
}

void InputService::ApplyAxis(int axis, float value) {
    // Non-finite values are refused before clamping, because std::clamp passes NaN through.
    if (axis < 0 || axis >= kControllerAxisCount || !std::isfinite(value)) return;
    value = std::clamp(value, -1.0f, 1.0f);
    // Kept for HeldInput and for resetting the axes when a controller is removed. The right stick
    // has no key codes here, so storing is all that happens to it.
    _axes[static_cast<size_t>(axis)] = value;
    switch (static_cast<ControllerAxis>(axis)) {
        case ControllerAxis::LeftX:
            // One axis feeds two opposite codes: -0.8 gives left 0.8 and right -0.8. A full swing
            // within one event therefore updates both sides.
            AxisButton(KeyCode::JoystickStickLeft, -value);
            AxisButton(KeyCode::JoystickStickRight, value);
            break;
        case ControllerAxis::LeftY:
            AxisButton(KeyCode::JoystickStickUp, -value);
            AxisButton(KeyCode::JoystickStickDown, value);
            break;
        case ControllerAxis::LeftTrigger: AxisButton(KeyCode::JoystickLeftTrigger, value); break;
        case ControllerAxis::RightTrigger: AxisButton(KeyCode::JoystickRightTrigger, value); break;
        default: break;
    }
}

// Amounts from STICK_RELEASE up to STICK_PRESS change nothing, so a stick hovering near one
// threshold does not flicker. Repeated calls beyond a threshold are absorbed by Press and Release.
void InputService::AxisButton(KeyCode code, float amount) {
    if (amount >= STICK_PRESS) Press(code);
    else if (amount < STICK_RELEASE) Release(code);
}

std::vector<InputEvent> InputService::HeldInput() const {
    // Keys first, held without a press (as they are to a game that starts now), so that the
    // axes and touches after them press nothing either.
    std::vector<InputEvent> held;
    if (_pointer != Vec2(0, 0)) held.push_back(InputEvent::PointerMove(_pointer));
    for (int code = 0; code < kKeyCodeLimit; ++code)
        if (_held[static_cast<size_t>(code)]) held.push_back(InputEvent::KeyHeld(static_cast<KeyCode>(code)));
    // The keys above cannot be derived from the axes: a stick that pressed its code and then sank
    // between the two thresholds still holds it, and its axis value alone would not press it
    // again.
    for (int axis = 0; axis < kControllerAxisCount; ++axis)
        if (_axes[static_cast<size_t>(axis)] != 0)
            held.push_back(InputEvent::Axis(static_cast<ControllerAxis>(axis), _axes[static_cast<size_t>(axis)]));
    // The finger that drives the pointer first, so it takes the pointer again.
    for (int pass = 0; pass < 2; ++pass)
        for (const Touch& t : _touches)
            if (t.phase != TouchPhase::Ended && (_pointerFinger == t.fingerId) == (pass == 0))
                held.push_back(InputEvent::TouchBegin(t.fingerId, t.position));
    return held;
}

// Changes no input state; it hands the tap the events that describe what is held now.
void InputService::StartAfresh() {
    if (_gameStartTap) _gameStartTap(_engine ? _engine->clock().frameCount : 0, HeldInput());
}

void InputService::PumpSdl() {
    // Without SDL's video subsystem nothing is polled, and input comes from replays and Inject
    // alone.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    OpenControllers();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            _frameEvents.push_back(InputEvent::Quit());
            continue;
        }
        // During a replay, events are still taken off SDL's queue but dropped, so they neither mix
        // with the replay nor arrive in a burst after it. Quit is handled above, so the window can
        // still be closed.
        if (!_replay) TranslateSdl(event);
    }
}

void InputService::TranslateSdl(const SDL_Event& event) {
    auto pointerAt = [this](int x, int y) {
        const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
        // Compares with the last SDL position, not `_pointer`, which touches, replays and injected
        // events move too.
        if (at != _sdlPointer) _frameEvents.push_back(InputEvent::PointerMove(at));
        _sdlPointer = at;
    };
    auto fingerAt = [](const SDL_TouchFingerEvent& f) {
        const Vec2 size = WindowSize(f.windowID);
        // SDL reports finger positions as fractions of the window: x 0.5 in a window 800 wide
        // becomes 400.
        return Vec2{f.x * size.x, f.y * size.y};
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat would add nothing in Press, but would fill the recording and the tap.
            if (event.key.repeat) break;
            const KeyCode code = KeyCodeFromSdlKey(event.key.keysym.sym);
            if (code == KeyCode::None) break;
            InputEvent e = event.type == SDL_KEYDOWN ? InputEvent::KeyDown(code) : InputEvent::KeyUp(code);
            if (event.type == SDL_KEYDOWN) e.modifiers = ModifiersFromSdl(event.key.keysym.mod);
            _frameEvents.push_back(e);
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are skipped because Apply already
            // lets a finger drive the pointer.
            if (event.motion.which != SDL_TOUCH_MOUSEID) pointerAt(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = PointerButtonFromSdl(event.button.button);
            if (button < 0) break;
            // Queues the move before the button, so the press is seen at the place of the click.
            pointerAt(event.button.x, event.button.y);
            _frameEvents.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(button)
                                                                     : InputEvent::PointerUp(button));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: touches that SDL makes out of the mouse are dropped, which keeps
            // the mouse out of the touch list.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const Vec2 at = fingerAt(event.tfinger);
            const int64_t finger = event.tfinger.fingerId;
            if (event.type == SDL_FINGERDOWN) _frameEvents.push_back(InputEvent::TouchBegin(finger, at));
            else if (event.type == SDL_FINGERMOTION) _frameEvents.push_back(InputEvent::TouchMove(finger, at));
            else _frameEvents.push_back(InputEvent::TouchEnd(finger, at));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // The sending controller is not looked at: several pads share one set of codes.
            const KeyCode code =
                KeyCodeFromSdlControllerButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            if (code == KeyCode::None) break;
            _frameEvents.push_back(event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::KeyDown(code)
                                                                          : InputEvent::KeyUp(code));
            break;
        }
        // -32768 / 32767 is slightly below -1, so the lower bound brings it to -1; 16384 comes out
        // near 0.5.
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's axes run -32768..32767, its triggers 0..32767.
            const float value = std::max(-1.0f, static_cast<float>(event.caxis.value) / 32767.0f);
            if (event.caxis.axis < kControllerAxisCount)
                _frameEvents.push_back(InputEvent::Axis(static_cast<ControllerAxis>(event.caxis.axis), value));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index; for a removed one, below, it is an
            // instance id, hence the different lookup.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                if (std::find(_controllers.begin(), _controllers.end(), pad) == _controllers.end())
                    _controllers.push_back(pad);
                else
                    SDL_GameControllerClose(pad);  // opening an open one only counted a reference
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
            if (auto it = std::find(_controllers.begin(), _controllers.end(), pad); pad && it != _controllers.end()) {
                SDL_GameControllerClose(pad);
                _controllers.erase(it);
            }
            // A pulled cable sends no button-up; release what was held so nothing sticks.
            for (int code = kJoystick0; code <= kJoystickLast; ++code)
                if (_held[static_cast<size_t>(code)]) _frameEvents.push_back(InputEvent::KeyUp(static_cast<KeyCode>(code)));
            // Queued as events instead of clearing `_axes` directly, so that the recording and the
            // tap get the reset too.
            for (int axis = 0; axis < kControllerAxisCount; ++axis)
                if (_axes[static_cast<size_t>(axis)] != 0)
                    _frameEvents.push_back(InputEvent::Axis(static_cast<ControllerAxis>(axis), 0));
            break;
        }
        default:
            break;
    }
}

void InputService::OpenControllers() {
    if (_controllersOpened) return;
    // Set before the attempt, so a failure is logged once and not on each frame.
    _controllersOpened = true;
    // If the subsystem was already running, `_ownsControllerSubsystem` stays false and
    // CloseControllers leaves it running for whoever started it.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // Controllers already plugged in announce themselves as added once the subsystem is up.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) _ownsControllerSubsystem = true;
    else Log::Warning("Game controllers are unavailable: {}", SDL_GetError());
}

void InputService::CloseControllers() {
    // Controllers are closed before the subsystem they belong to is shut down. With the list
    // emptied and the flag cleared, a second call does nothing.
    for (SDL_GameController* pad : _controllers) SDL_GameControllerClose(pad);
    _controllers.clear();
    if (_ownsControllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    _ownsControllerSubsystem = false;
}

}  // namespace hk
