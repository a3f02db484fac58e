/*
 * Answers name and code lookups from one table that is built on first use. The `add` calls first
 * fill an array of names indexed by code; one pass over that array then derives the ascending code
 * list and the name-to-code map, so a key added to the array shows up in both. Nothing changes the
 * table afterwards.
 */
#include "platform/input/key_code.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

namespace {

// 355 at present: JoystickStickLeft is 350 and JoystickRightTrigger comes five later.
constexpr int kHighestCode = kKeyCodeLimit - 1;

struct KeyTable {
    std::vector<KeyCode> codes;                          // ascending
    std::array<std::string, kHighestCode + 1> names;     // by code; empty when unnamed
    std::unordered_map<std::string_view, KeyCode> byName;  // views into `names`
};

KeyTable BuildTable() {
    KeyTable t;
    // The code indexes `names` unchecked, so it must lie in 0..kHighestCode. Adding a code twice
    // keeps the later name.
    auto add = [&t](int code, std::string name) { t.names[static_cast<size_t>(code)] = std::move(name); };
    // Numbers the names from 0: (48, 10, "Alpha") names 48 "Alpha0" and 57 "Alpha9".
    auto addRange = [&add](int first, int count, std::string_view prefix) {
        for (int i = 0; i < count; ++i) add(first + i, std::string(prefix) + std::to_string(i));
    };

    add(8, "Backspace"); add(9, "Tab"); add(12, "Clear"); add(13, "Return"); add(19, "Pause");
    add(27, "Escape"); add(32, "Space"); add(33, "Exclaim"); add(34, "DoubleQuote"); add(35, "Hash");
    add(36, "Dollar"); add(38, "Ampersand"); add(39, "Quote"); add(40, "LeftParen"); add(41, "RightParen");
    add(42, "Asterisk"); add(43, "Plus"); add(44, "Comma"); add(45, "Minus"); add(46, "Period");
    add(47, "Slash");
    addRange(48, 10, "Alpha");
    add(58, "Colon"); add(59, "Semicolon"); add(60, "Less"); add(61, "Equals"); add(62, "Greater");
    add(63, "Question"); add(64, "At"); add(91, "LeftBracket"); add(92, "Backslash");
    add(93, "RightBracket"); add(94, "Caret"); add(95, "Underscore"); add(96, "BackQuote");
    // Letter codes are the lowercase ASCII values but the names are uppercase: 'C' gives code 99
    // with the name "C".
    for (char c = 'A'; c <= 'Z'; ++c) add('a' + (c - 'A'), std::string(1, c));
    add(127, "Delete");
    addRange(256, 10, "Keypad");
    add(266, "KeypadPeriod"); add(267, "KeypadDivide"); add(268, "KeypadMultiply"); add(269, "KeypadMinus");
    add(270, "KeypadPlus"); add(271, "KeypadEnter"); add(272, "KeypadEquals");
    add(273, "UpArrow"); add(274, "DownArrow"); add(275, "RightArrow"); add(276, "LeftArrow");
    add(277, "Insert"); add(278, "Home"); add(279, "End"); add(280, "PageUp"); add(281, "PageDown");
    // Not an addRange, because these names count from 1: code 282 is "F1" and 296 is "F15".
    for (int i = 0; i < 15; ++i) add(282 + i, "F" + std::to_string(i + 1));
    add(300, "Numlock"); add(301, "CapsLock"); add(302, "ScrollLock");
    add(303, "RightShift"); add(304, "LeftShift"); add(305, "RightControl"); add(306, "LeftControl");
    add(307, "RightAlt"); add(308, "LeftAlt");
    addRange(323, 7, "Mouse");
    addRange(330, 20, "JoystickButton");
    add(350, "JoystickStickLeft"); add(351, "JoystickStickRight"); add(352, "JoystickStickUp");
    add(353, "JoystickStickDown"); add(354, "JoystickLeftTrigger"); add(355, "JoystickRightTrigger");

    // Has to follow the last `add`, since the map's keys view the strings in `names` and a later
    // assignment would leave them stale.
    for (int code = 0; code <= kHighestCode; ++code) {
        const std::string& name = t.names[static_cast<size_t>(code)];
        if (name.empty()) continue;
        t.codes.push_back(static_cast<KeyCode>(code));
        t.byName.emplace(name, static_cast<KeyCode>(code));
    }
    // Goes into the map only, so the name "None" resolves while AllKeyCodes leaves it out.
    t.byName.emplace("None", KeyCode::None);
    return t;
}

const KeyTable& Table() {
    static const KeyTable table = BuildTable();
    return table;
}

}  // namespace

std::span<const KeyCode> AllKeyCodes() { return Table().codes; }

std::string_view KeyCodeName(KeyCode code) {
    const int value = static_cast<int>(code);
    // Slot 0 of `names` is empty, so None has to be answered before the array is read.
    if (code == KeyCode::None) return "None";
    if (value < 0 || value > kHighestCode) return {};
    return Table().names[static_cast<size_t>(value)];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    const auto& byName = Table().byName;
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    return std::nullopt;
}

// Relies on the controller codes being contiguous, 330 to 355, with no other kind of key among
// them.
bool IsControllerCode(KeyCode code) {
    return code >= KeyCode::JoystickButton0 && code <= KeyCode::JoystickRightTrigger;
}

}  // namespace hk
