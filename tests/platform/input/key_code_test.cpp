/*
 * Pins the key numbering, the key names and the mapping from SDL constants against literal values.
 * A parameterised suite checks chosen pairs in both directions, a walk over the full key list
 * checks order and round trips, and further cases check that near-miss names and unused numbers
 * give empty results. The SDL tests feed library constants through the mapping functions and
 * compare the results with the same enum.
 */
#include "platform/input/key_code.h"
#include "platform/input/sdl_input_map.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>

#include <set>
#include <string>

namespace hk {
namespace {

struct NamedCode {
    const char* name;
    // Kept as a plain integer rather than an enumerator, so that renumbering the enum fails the
    // suite even though code using the enumerators still compiles.
    int code;
};

class KeyCodeNames : public testing::TestWithParam<NamedCode> {};

TEST_P(KeyCodeNames, name_and_code_match_the_stored_numbering) {
    const auto [name, code] = GetParam();
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(code)), name);
    // Stops the case here on a missing name, because the next line dereferences the optional.
    ASSERT_TRUE(KeyCodeFromName(name).has_value());
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName(name)), code);
}

// Many entries are the two ends of a run: Alpha0 to Alpha9 is 48 to 57, F1 to F15 is 282 to 296. A
// key inserted or dropped inside a run shifts its far end and fails.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCodeNames,
                         testing::Values(NamedCode{"Backspace", 8}, NamedCode{"Return", 13},
                                         NamedCode{"Escape", 27}, NamedCode{"Space", 32},
                                         NamedCode{"Alpha0", 48}, NamedCode{"Alpha9", 57},
                                         NamedCode{"Minus", 45}, NamedCode{"Equals", 61},
                                         NamedCode{"LeftBracket", 91}, NamedCode{"RightBracket", 93},
                                         NamedCode{"A", 97}, NamedCode{"D", 100}, NamedCode{"R", 114},
                                         NamedCode{"Z", 122}, NamedCode{"Delete", 127},
                                         NamedCode{"Keypad0", 256}, NamedCode{"Keypad9", 265},
                                         NamedCode{"KeypadEquals", 272}, NamedCode{"UpArrow", 273},
                                         NamedCode{"DownArrow", 274}, NamedCode{"RightArrow", 275},
                                         NamedCode{"LeftArrow", 276}, NamedCode{"PageDown", 281},
                                         NamedCode{"F1", 282}, NamedCode{"F15", 296},
                                         NamedCode{"Numlock", 300}, NamedCode{"RightShift", 303},
                                         NamedCode{"LeftAlt", 308}, NamedCode{"Mouse0", 323},
                                         NamedCode{"Mouse1", 324}, NamedCode{"Mouse6", 329},
                                         NamedCode{"JoystickButton0", 330},
                                         NamedCode{"JoystickButton19", 349},
                                         NamedCode{"JoystickStickLeft", 350},
                                         NamedCode{"JoystickRightTrigger", 355}));

TEST(KeyCodeTest, list_is_ascending_with_unique_round_tripping_names) {
    const auto codes = AllKeyCodes();
    // Adding or removing a key means changing this count as well.
    EXPECT_EQ(codes.size(), 154u);
    std::set<std::string> names;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            // Strictly less, so a repeated code fails just as a misplaced one does.
            EXPECT_LT(codes[i - 1], codes[i]);
        }
        const std::string name(KeyCodeName(codes[i]));
        ASSERT_FALSE(name.empty()) << static_cast<int>(codes[i]);
        // The set reports false in second when the name is already present, which catches two
        // codes sharing one name.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(KeyCodeFromName(name), codes[i]) << name;
    }
    // None can be looked up by name but is not part of the list, so loops over all keys do not
    // meet it.
    EXPECT_EQ(names.count("None"), 0u);
}

TEST(KeyCodeTest, unknown_names_and_gaps_are_refused) {
    // Matching is exact and case-sensitive: "a" fails where "A" is a key. Mouse7, JoystickButton20
    // and F16 each lie one past the end of their run.
    for (const char* name : {"", "a", "alpha0", "Mouse7", "JoystickButton20", "Left", "F16"})
        EXPECT_FALSE(KeyCodeFromName(name).has_value()) << name;
    // Several gaps border a run: 297 follows F15 at 296, 322 precedes Mouse0 at 323, and 356
    // follows JoystickRightTrigger at 355.
    for (int gap : {1, 37, 65, 128, 255, 297, 309, 322, 356, -1})
        EXPECT_TRUE(KeyCodeName(static_cast<KeyCode>(gap)).empty()) << gap;
    // A successful lookup whose value is None, which callers must tell apart from the empty
    // optional of an unknown name.
    EXPECT_EQ(KeyCodeFromName("None"), KeyCode::None);
}

TEST(SdlInputMapTest, sdl2_keys_land_on_the_classic_numbering) {
    // SDL gives keys without a character, such as the arrows, codes built from the scancode with a
    // high bit set, so a plain cast cannot produce this numbering. Keys with no counterpart map to
    // None.
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_a, KeyCode::A},           {SDLK_0, KeyCode::Alpha0},        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_UP, KeyCode::UpArrow},      {SDLK_KP_0, KeyCode::Keypad0},
        {SDLK_KP_ENTER, KeyCode::KeypadEnter}, {SDLK_F1, KeyCode::F1},     {SDLK_F12, KeyCode::F12},
        {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_RALT, KeyCode::RightAlt},
        {SDLK_RIGHTBRACKET, KeyCode::RightBracket}, {SDLK_AUDIOPLAY, KeyCode::None}, {SDLK_PERCENT, KeyCode::None},
    };
    for (const auto& [sdl, code] : cases) EXPECT_EQ(KeyCodeFromSdlKey(sdl), code) << SDL_GetKeyName(sdl);
}

TEST(SdlInputMapTest, mouse_and_controller_buttons) {
    EXPECT_EQ(PointerButtonFromSdl(SDL_BUTTON_LEFT), 0);
    // SDL counts left, middle, right as 1, 2, 3, while here right is 1 and middle is 2, so
    // subtracting one is not enough.
    EXPECT_EQ(PointerButtonFromSdl(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(PointerButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(PointerButtonFromSdl(SDL_BUTTON_X2), 4);
    EXPECT_EQ(PointerButtonFromSdl(9), -1);
    EXPECT_EQ(KeyCodeFromSdlControllerButton(SDL_CONTROLLER_BUTTON_A), KeyCode::JoystickButton0);
    // Not a straight copy of SDL's index: START is 6 there and becomes button 7 here.
    EXPECT_EQ(KeyCodeFromSdlControllerButton(SDL_CONTROLLER_BUTTON_START), KeyCode::JoystickButton7);
    EXPECT_EQ(KeyCodeFromSdlControllerButton(SDL_CONTROLLER_BUTTON_PADDLE4), KeyCode::JoystickButton19);
    EXPECT_EQ(KeyCodeFromSdlControllerButton(SDL_CONTROLLER_BUTTON_TOUCHPAD), KeyCode::None);
}

}  // namespace
}  // namespace hk
