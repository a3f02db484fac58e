#pragma once
// The "Tutorial prompts" option: on by default, kept in the settings store (each write flushed).
// Off, every prompt stays hidden while its trigger keeps its state, so switching it back on
// shows the prompts that are up at that moment. It only decides what is drawn: the triggers
// and the physics are the same either way, so replays play alike with it on or off.

#include <string>

namespace hk {

class TutorialPrompts {
public:
    static inline const std::string KEY = "TutorialPrompts";

    TutorialPrompts() = delete;

    /// Stored as 1 or 0; anything but 0 reads as on.
    static bool Enabled();
    static void SetEnabled(bool on);
};

}  // namespace hk
