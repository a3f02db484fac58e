/*
 * Reads and writes the speedrun options through the shared settings store and keeps no copy, so a
 * change shows at the next read. A toggle is on only when its stored number is exactly 1; a
 * missing key or any other number reads as off. Odd values are put right by the getters, so
 * callers need no checks of their own.
 */
#include "game/speedrun/speedrun_settings.h"

#include "game/speedrun/assist_speed.h"
#include "game/speedrun/live_split_link.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace hk {

namespace {
void StoreInt(const std::string& key, int value) {
    Settings().SetInt(key, value);
    Settings().Flush();
}
}  // namespace

bool SpeedrunSettings::SplitsPanel() { return Settings().GetInt(SPLITS_PANEL_KEY, 0) == 1; }
bool SpeedrunSettings::Ghost() { return Settings().GetInt(GHOST_KEY, 0) == 1; }
bool SpeedrunSettings::InputDisplay() { return Settings().GetInt(INPUT_DISPLAY_KEY, 0) == 1; }
int SpeedrunSettings::AssistSpeed() { return AssistSpeed::Snap(Settings().GetInt(ASSIST_SPEED_KEY, 100)); }
bool SpeedrunSettings::LiveSplit() { return Settings().GetInt(LIVESPLIT_KEY, 0) == 1; }
bool SpeedrunSettings::LiveSplitPractice() { return Settings().GetInt(LIVESPLIT_PRACTICE_KEY, 0) == 1; }

std::string SpeedrunSettings::LiveSplitHost() {
    const std::string host = Settings().GetString(LIVESPLIT_HOST_KEY, LiveSplitLink::kDefaultHost);
    // The default passed to GetString covers a missing key only; a host stored as empty text needs
    // this second fallback.
    return host.empty() ? LiveSplitLink::kDefaultHost : host;
}

int SpeedrunSettings::LiveSplitPort() {
    const int port = Settings().GetInt(LIVESPLIT_PORT_KEY, LiveSplitLink::kDefaultPort);
    return port >= 1 && port <= 65535 ? port : LiveSplitLink::kDefaultPort;
}

void SpeedrunSettings::SetSplitsPanel(bool on) { StoreInt(SPLITS_PANEL_KEY, on ? 1 : 0); }
void SpeedrunSettings::SetGhost(bool on) { StoreInt(GHOST_KEY, on ? 1 : 0); }
void SpeedrunSettings::SetInputDisplay(bool on) { StoreInt(INPUT_DISPLAY_KEY, on ? 1 : 0); }
// Snapped before storing as well as on reading, so the store holds the speed the game will use.
void SpeedrunSettings::SetAssistSpeed(int percent) { StoreInt(ASSIST_SPEED_KEY, AssistSpeed::Snap(percent)); }
void SpeedrunSettings::SetLiveSplit(bool on) { StoreInt(LIVESPLIT_KEY, on ? 1 : 0); }

void SpeedrunSettings::SetLiveSplitHost(const std::string& host) {
    Settings().SetString(LIVESPLIT_HOST_KEY, host);
    Settings().Flush();
}

// Stored unchecked: 70000 is kept as it is, and LiveSplitPort then answers with the default.
void SpeedrunSettings::SetLiveSplitPort(int port) { StoreInt(LIVESPLIT_PORT_KEY, port); }
void SpeedrunSettings::SetLiveSplitPractice(bool on) { StoreInt(LIVESPLIT_PRACTICE_KEY, on ? 1 : 0); }

}  // namespace hk
