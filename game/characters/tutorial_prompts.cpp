/*
 * Maps a boolean onto one integer setting; a missing key falls back to 1, meaning on.
 */
#include "game/characters/tutorial_prompts.h"

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace hk {

bool TutorialPrompts::Enabled() { return Settings().GetInt(KEY, 1) != 0; }

void TutorialPrompts::SetEnabled(bool on) {
    Settings().SetInt(KEY, on ? 1 : 0);
    Settings().Flush();
}

}  // namespace hk
