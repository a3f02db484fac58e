/*
 * Checks how queued input events become the per-frame state that game code reads through the
 * static Input functions. Events are injected, or pushed into SDL's queue, and the next RunFrame
 * samples them, so a test alternates between feeding events and reading state. Pressed and
 * released edges last for one frame, while held keys, stick positions and the pointer carry over
 * between frames. The later tests run the same service on SDL's dummy video driver and while a
 * replay is playing.
 */
#include "platform/input/input_service.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <vector>
#include "support/fixed_frames.h"

namespace hk {
namespace {

EngineConfig FixedFrames() { return test::FixedFrames(0.02); }

using testing::ElementsAre;

// Lets a test run a lambda inside the engine's update or late update. An unset hook is skipped.
class Reader : public Behaviour {
public:
    std::function<void()> onUpdate, onLate;

protected:
    void OnUpdate() override {
        if (onUpdate) onUpdate();
    }
    void OnLateUpdate() override {
        if (onLate) onLate();
    }
};

class InputServiceTest : public testing::Test {
protected:
    InputServiceTest() : input(engine.AddService(std::make_unique<InputService>(engine))) {}

    // Injects the events in order and runs one frame, so on return Input shows the state sampled
    // from them. With no events it just lets a frame pass, which is how the tests see edges
    // expire.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) input->Inject(e);
        engine.RunFrame();
    }

    // Declared before input, because members are built in declaration order and input is set from
    // a call on the engine.
    Engine engine{FixedFrames()};
    InputService* input;
};

// Groups the three readings of a key so that one comparison checks them together, in the order
// down, held, up.
struct Edges {
    bool down, held, up;
    friend bool operator==(const Edges&, const Edges&) = default;
};
Edges KeyEdges(KeyCode code) { return {Input::GetKeyDown(code), Input::GetKey(code), Input::GetKeyUp(code)}; }

TEST_F(InputServiceTest, edges_last_exactly_one_frame) {
    Frame({InputEvent::KeyDown(KeyCode::A)});
    EXPECT_EQ(KeyEdges(KeyCode::A), (Edges{true, true, false}));
    Frame();
    EXPECT_EQ(KeyEdges(KeyCode::A), (Edges{false, true, false}));
    Frame({InputEvent::KeyDown(KeyCode::A)});  // a repeat is no new press
    EXPECT_EQ(KeyEdges(KeyCode::A), (Edges{false, true, false}));
    Frame({InputEvent::KeyUp(KeyCode::A)});
    EXPECT_EQ(KeyEdges(KeyCode::A), (Edges{false, false, true}));
    Frame();
    EXPECT_EQ(KeyEdges(KeyCode::A), (Edges{false, false, false}));
}

TEST_F(InputServiceTest, a_tap_inside_one_frame_is_seen_once_and_not_buffered) {
    Frame({InputEvent::KeyDown(KeyCode::Space), InputEvent::KeyUp(KeyCode::Space)});
    // Press and release fall between two samplings, so both edges are set although the key is not
    // held. Code that polls only GetKey would miss this tap.
    EXPECT_EQ(KeyEdges(KeyCode::Space), (Edges{true, false, true}));
    EXPECT_TRUE(Input::AnyKeyDown());
    Frame();
    EXPECT_EQ(KeyEdges(KeyCode::Space), (Edges{false, false, false}));
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST_F(InputServiceTest, injected_events_wait_for_the_next_sampling) {
    Frame();
    input->Inject(InputEvent::KeyDown(KeyCode::Escape));
    // The event is queued but not yet sampled, so readings stay stable between frames.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputServiceTest, every_reader_in_a_frame_sees_the_same_edges) {
    std::vector<bool> seen;
    auto* first = engine.CreateObject("a")->AddComponent<Reader>();
    auto* second = engine.CreateObject("b")->AddComponent<Reader>();
    first->onUpdate = [&] { seen.push_back(Input::GetKeyDown(KeyCode::Escape)); };
    second->onUpdate = [&] { seen.push_back(Input::GetKeyDown(KeyCode::Escape)); };
    first->onLate = [&] { seen.push_back(Input::GetKeyDown(KeyCode::Escape)); };
    Frame({InputEvent::KeyDown(KeyCode::Escape)});
    Frame();
    // The first three values come from the frame of the press: two updates, then the late update.
    // The next three come from the following frame. Reading an edge does not consume it, so a
    // second reader still sees it.
    EXPECT_THAT(seen, ElementsAre(true, true, true, false, false, false));
}

TEST_F(InputServiceTest, lowest_code_wins_and_every_source_counts_as_any_key) {
    Frame({InputEvent::KeyDown(KeyCode::D), InputEvent::KeyDown(KeyCode::A), InputEvent::KeyDown(KeyCode::LeftArrow)});
    // D was injected first, yet A is reported: the choice follows the key code, not the order of
    // arrival.
    EXPECT_EQ(Input::FirstKeyDown(), KeyCode::A);
    Frame({InputEvent::PointerDown(1)});
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frame({InputEvent::KeyDown(KeyCode::JoystickButton0)});
    // The keys from the first frame were never released, but they are only held now. FirstKeyDown
    // looks at new presses, so the joystick button is found.
    EXPECT_EQ(Input::FirstKeyDown(), KeyCode::JoystickButton0);
}

TEST_F(InputServiceTest, stick_and_triggers_read_as_buttons_past_a_dead_zone) {
    // The press and release points differ. From rest, 0.4 is too little and 0.6 presses, but going
    // back to 0.4 keeps the button held. The gap stops a stick near the limit from flickering.
    Frame({InputEvent::Axis(ControllerAxis::LeftX, -0.4f)});
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickStickLeft)) << "inside the dead zone";
    Frame({InputEvent::Axis(ControllerAxis::LeftX, -0.6f)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickStickLeft));
    EXPECT_EQ(input->GetAxis(ControllerAxis::LeftX), -0.6f);
    Frame({InputEvent::Axis(ControllerAxis::LeftX, -0.4f)});
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickStickLeft)) << "held until it falls below the release point";
    // Jumping from one side to the other in a single frame releases the left button and presses
    // the right one together.
    Frame({InputEvent::Axis(ControllerAxis::LeftX, 0.9f)});
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickStickLeft));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickStickRight));
    Frame({InputEvent::Axis(ControllerAxis::LeftY, -1), InputEvent::Axis(ControllerAxis::LeftTrigger, 0.7f)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickStickUp)) << "y grows downwards";
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickLeftTrigger));
    // Two buttons go down in this frame, and the stick has the lower code. The stick's right
    // button is still held from before and does not count.
    EXPECT_EQ(Input::FirstKeyDown(), KeyCode::JoystickStickUp);
    Frame({InputEvent::Axis(ControllerAxis::RightX, 1)});
    EXPECT_FALSE(Input::AnyKeyDown()) << "the right stick is no button";
}

TEST_F(InputServiceTest, mouse_never_appears_as_a_touch) {
    Frame({InputEvent::PointerMove({40, 30}), InputEvent::PointerDown(0)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(40, 30));
    EXPECT_TRUE(Input::Touches().empty());
}

TEST_F(InputServiceTest, first_finger_drives_the_primary_pointer_through_its_phases) {
    // The finger id is 7, not 0, so the primary pointer must follow the first finger to land
    // rather than a fixed id.
    Frame({InputEvent::TouchBegin(7, {100, 200})});
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].fingerId, 7);
    EXPECT_EQ(Input::Touches()[0].position, Vec2(100, 200));
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 200));

    Frame({InputEvent::TouchBegin(8, {500, 10})});  // a second finger leaves the pointer alone
    ASSERT_EQ(Input::Touches().size(), 2u);
    // Finger 7 sent no event in this frame, so its phase moves on from Began to Stationary by
    // itself.
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 200));

    Frame({InputEvent::TouchMove(7, {110, 200})});
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::MousePosition(), Vec2(110, 200));

    Frame({InputEvent::TouchEnd(7, {110, 200}), InputEvent::TouchEnd(8, {500, 10})});
    // Ended touches stay in the list for the frame in which they end, so readers can see the Ended
    // phase. They are gone one frame later.
    ASSERT_EQ(Input::Touches().size(), 2u);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_TRUE(Input::Touches().empty());
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputServiceTest, quit_event_requests_quit) {
    Frame({InputEvent::Quit()});
    EXPECT_TRUE(engine.quitRequested());
}

TEST(InputWithoutServiceTest, everything_reads_unpressed) {
    // No input service is added to this engine. The static functions must then give neutral
    // answers, so code that reads input also runs without one.
    Engine engine;
    engine.RunFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::Touches().empty());
    EXPECT_EQ(Input::FirstKeyDown(), KeyCode::None);
}

// Drives the real SDL path on SDL's dummy video driver.
class SdlInputTest : public InputServiceTest {
protected:
    void SetUp() override {
        // The hint has to be set before the video subsystem starts, as that is when SDL picks its
        // driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Drops events caused by opening the window, so a test samples only what it pushes itself.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp fails, so the window may still be null
        // here.
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Finger positions are fractions of the window from 0 to 1, as SDL reports them. The window id
    // tells which window's size they scale with.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }
    SDL_Window* window = nullptr;
};

TEST_F(SdlInputTest, sdl_events_become_frame_state) {
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    PushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.25f);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.which = SDL_TOUCH_MOUSEID;  // SDL's own copy of the touch: not a second press
    // The touch itself already holds button 0. The copy uses a different button, so counting it by
    // mistake would show up as button 1.
    mouse.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&mouse);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    ASSERT_EQ(Input::Touches().size(), 1u);
    // The window is 640 by 480, so 0.5 and 0.25 become 320 and 120 pixels.
    EXPECT_EQ(Input::Touches()[0].position, Vec2(320, 120));
    EXPECT_FALSE(Input::GetMouseButton(1));
    PushKey(SDL_KEYUP, SDLK_LEFT);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
}

TEST_F(SdlInputTest, a_playing_replay_drops_live_events_but_not_quit) {
    ReplayFile replay;
    replay.Add(5, InputEvent::KeyDown(KeyCode::R));
    input->PlayReplay(replay);
    // Pushed after the replay has begun, so this live key is discarded. The quit event below takes
    // the same route through SDL's queue but still gets through, so a window can be closed during
    // playback.
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace hk
