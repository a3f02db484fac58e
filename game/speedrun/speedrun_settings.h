#pragma once
// The speedrun options in the settings store, each under its own key, with the toggles a
// settings page binds. Each setter stores and flushes at once.

#include <string>

namespace hk {

class SpeedrunSettings {
public:
    SpeedrunSettings() = delete;
    static inline const std::string SPLITS_PANEL_KEY = "SpeedrunSplitsPanel";
    static inline const std::string GHOST_KEY = "SpeedrunGhost";
    static inline const std::string INPUT_DISPLAY_KEY = "SpeedrunInputDisplay";
    static inline const std::string ASSIST_SPEED_KEY = "SpeedrunAssistSpeed";
    static inline const std::string LIVESPLIT_KEY = "SpeedrunLiveSplit";
    static inline const std::string LIVESPLIT_HOST_KEY = "SpeedrunLiveSplitHost";
    static inline const std::string LIVESPLIT_PORT_KEY = "SpeedrunLiveSplitPort";
    static inline const std::string LIVESPLIT_PRACTICE_KEY = "SpeedrunLiveSplitPractice";

    static bool SplitsPanel();
    static bool Ghost();
    static bool InputDisplay();
    /// One of 100, 90, 80, 70, 60, 50; anything else stored reads as the nearest choice above.
    static int AssistSpeed();
    static bool LiveSplit();
    static std::string LiveSplitHost();
    /// 1..65535; anything else reads as the default 16834.
    static int LiveSplitPort();
    /// Practice runs drive LiveSplit too; off by default, since its splits are the full run's.
    static bool LiveSplitPractice();

    static void SetSplitsPanel(bool on);
    static void SetGhost(bool on);
    static void SetInputDisplay(bool on);
    static void SetAssistSpeed(int percent);
    static void SetLiveSplit(bool on);
    static void SetLiveSplitHost(const std::string& host);
    static void SetLiveSplitPort(int port);
    static void SetLiveSplitPractice(bool on);
};

}  // namespace hk
