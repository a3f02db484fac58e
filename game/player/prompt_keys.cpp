#include "game/player/prompt_keys.h"

#include "game/player/pad_bindings.h"
#include "game/player/player_controller.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace hk {

namespace {

std::array<KeyCode, PromptKeys::kActions> Bound(bool pad) {
    const PlayerController* pc = PlayerController::Instance.get();
    std::array<KeyCode, PromptKeys::kActions> keys{};
    for (const PlayerActionInfo& a : kPlayerActions) {
        KeyCode& key = keys[static_cast<size_t>(a.action)];
        if (pad) key = pc ? pc->_pad.button(a.action) : a.defaultButton;
        else key = pc ? pc->key(a.action) : a.defaultKey;
    }
    return keys;
}

// As a player reads a key: arrows as arrows, digits without their code's prefix.
std::string KeyName(KeyCode key) {
    switch (key) {
        case KeyCode::LeftArrow: return "\u2190";
        case KeyCode::RightArrow: return "\u2192";
        case KeyCode::UpArrow: return "\u2191";
        case KeyCode::DownArrow: return "\u2193";
        case KeyCode::None: return "unbound";
        default: break;
    }
    std::string name(KeyCodeName(key));
    if (name.size() == 6 && name.starts_with("Alpha")) return name.substr(5);
    if (name.starts_with("Keypad")) return "Keypad " + name.substr(6);
    return name.empty() ? "?" : name;
}

// A controller's button as a prompt names it: directions as arrows ("D-pad →"), so a key cap
// stays short on the prompt's plate.
std::string PadName(KeyCode key) {
    std::string name = PadBindings::ButtonName(key);
    for (const auto& [word, arrow] : {std::pair{" Left", " ←"}, std::pair{" Right", " →"},
                                      std::pair{" Up", " ↑"}, std::pair{" Down", " ↓"}})
        if (name.ends_with(word)) return name.substr(0, name.size() - std::string_view(word).size()) + arrow;
    return name;
}

}  // namespace

void PromptKeys::Observe() {
    const int64_t frame = Time::FrameCount();
    if (frame == s_observedFrame) return;
    s_observedFrame = frame;
    const KeyCode first = Input::FirstKeyDown();
    if (first == KeyCode::None) return;
    // The lowest code that went down: a keyboard key wins over a button pressed in the same frame.
    s_padInUse = IsControllerCode(first);
}

std::vector<FormatArg> PromptKeys::Names() {
    std::vector<FormatArg> names;
    names.reserve(kActions);
    for (const KeyCode key : Bound(s_padInUse)) {
        const std::string name = s_padInUse ? PadName(key) : KeyName(key);
        names.emplace_back("<color=#F7D77A>[" + name + "]</color>");
    }
    return names;
}

uint64_t PromptKeys::Signature() {
    uint64_t h = s_padInUse ? 1469598103934665603ULL : 1099511628211ULL;
    for (const KeyCode key : Bound(s_padInUse)) h = (h ^ static_cast<uint64_t>(key)) * 1099511628211ULL;
    return h;
}

}  // namespace hk
